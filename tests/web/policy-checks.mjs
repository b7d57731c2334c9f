// The page's safety: the page file's size and exact Content-Security-Policy,
// script put into the page refused, and nothing asked of any server but the
// page itself. Checks of the console suite (see checks.mjs).

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expectedPolicy, policyOf } from './harness.mjs';
import { consoleContext, consoleText, finish, load, typeKeys } from './page-actions.mjs';
import { serveFolders } from './static-host.mjs';

export function policyChecks(ctx) {
  const { url, session, checks, check } = consoleContext(ctx);

  check('the page file: at most 160,000 bytes, its exact Content-Security-Policy, no manifest', () => {
    const html = fs.readFileSync(ctx.page, 'utf8');
    const size = Buffer.byteLength(html);
    assert.ok(size <= 160000, `the page is at most 160,000 bytes (${size} bytes)`);
    assert.equal(policyOf(html), expectedPolicy(html, false), 'the Content-Security-Policy, exactly');
    assert.doesNotMatch(html, /manifest|serviceWorker/, 'the single file has no manifest or service worker');
  }, { browserless: true });

  // The page's policy at work: script put into the page does not run, and
  // the refusal is reported.
  const injections = [
    ['an inline script', () => {
      const script = document.createElement('script');
      script.textContent = 'window.injected = true;';
      document.body.append(script);
    }],
    ['an event handler attribute', () => {
      const button = document.createElement('button');
      button.setAttribute('onclick', 'window.injected = true;');
      document.body.append(button);
      button.click();
      button.remove();
    }],
    ['a string for setTimeout', () => { setTimeout('window.injected = true;'); }],
  ];
  for (const [name, inject] of injections) {
    check(`the Content-Security-Policy: ${name} put into the page does not run`, async (tab) => {
      await load(tab, url);
      const [ran, refused] = await tab.eval(`() => new Promise((resolve) => {
        let refused = null;
        document.addEventListener('securitypolicyviolation', (event) => {
          refused = event.violatedDirective;
        }, { once: true });
        (${inject})();
        const look = (frame) => {
          if (refused || frame > 600) resolve([window.injected ?? false, refused]);
          else requestAnimationFrame(() => look(frame + 1));
        };
        look(0);
      })`);
      assert.equal(ran, false, 'the script did not run');
      assert.match(refused ?? 'no refusal reported', /^script-src/);
      await tab.clearProblems();
    });
  }

  // The tests' server sees what the page asks of its own origin: the page
  // alone in its folder, and a control page that asks for an image.
  let server;
  const serve = async () => {
    if (server) return server;
    const control = fs.mkdtempSync(path.join(ctx.outputDir, 'control-'));
    fs.writeFileSync(path.join(control, 'seen.svg'),
      '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>');
    fs.writeFileSync(path.join(control, 'control.html'), '<!DOCTYPE html><title>control</title>'
      + '<link rel="icon" href="data:,"><img src="/seen.svg" alt="">');
    const host = await serveFolders({ '/alone/': path.dirname(fileURLToPath(url)), '/': control });
    ctx.cleanups.push(() => {
      host.stop();
      fs.rmSync(control, { recursive: true, force: true });
    });
    server = { origin: host.origin, served: host.requests };
    return server;
  };

  check('served over HTTP, the page asks for nothing but itself', async (tab) => {
    const { origin, served } = await serve();
    served.length = 0;
    await load(tab, `${origin}/alone/valthorniquemar.html`);
    await typeKeys(tab, [{ text: '450 25', end: 'enter' }]);
    await finish(tab);
    assert.equal(await consoleText(tab), session('450 25\n'));
    assert.deepEqual(served.filter((u) => u !== '/favicon.ico'), ['/alone/valthorniquemar.html']);
  }, { allow: ['http://127.0.0.1:'] });

  // What shows that nothing was asked for does see a request.
  check('a request is seen, by the server and by the tab', async (tab) => {
    const { origin, served } = await serve();
    await tab.goto(`${origin}/control.html`);
    await tab.waitFor('the control page\'s image to be asked for',
      () => performance.getEntriesByType('resource').length > 0);
    assert.ok(served.includes('/seen.svg'), 'the server saw it');
    assert.ok((await tab.requests()).includes(`${origin}/seen.svg`), 'the tab saw it');
  }, { allow: ['http://127.0.0.1:'] });

  return checks;
}
