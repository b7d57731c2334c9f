// ESLint's recommended rules on the page's scripts (web/) and on their tests
// (tests/web/), as the eslint suite of ./run-tests runs them from the tree's
// top (eslint --config tests/web/eslint.config.js): so the patterns below
// are the tree's paths.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['build/', '**/node_modules/'] },
  js.configs.recommended,
  {
    // The page's modules run in the browser; HOSTED is put in by the build
    // (esbuild's define): whether the page is the hosted one.
    files: ['web/**/*.js'],
    ignores: ['web/service-worker.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, HOSTED: 'readonly' },
    },
  },
  {
    // The service worker is a classic worker script.
    files: ['web/service-worker.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.serviceworker },
    },
  },
  {
    // The build's packing of the single page's bytes runs under node.
    files: ['web/pack.mjs'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.node },
    },
  },
  {
    // The tests run under node; the functions they hand to the page
    // (page.evaluate, waitForFunction) run in the browser.
    files: ['tests/web/**/*.mjs', 'tests/web/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser },
    },
  },
];
