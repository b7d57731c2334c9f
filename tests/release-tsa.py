#!/usr/bin/env python3
"""A time-stamp authority (RFC 3161) for the signed release's checks, on
127.0.0.1 only: each request POSTed to it is answered by `openssl ts -reply`
with the authority's key and certificate named in CONFIG. Its port, chosen
by the system, is written to PORT_FILE once it listens. It stops by itself
after an hour, or when ended.

    python3 tests/release-tsa.py CONFIG PORT_FILE
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading

LIFETIME_SECONDS = 3600


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        query = self.rfile.read(length)
        with tempfile.TemporaryDirectory() as folder:
            query_file = os.path.join(folder, "query.tsq")
            reply_file = os.path.join(folder, "reply.tsr")
            with open(query_file, "wb") as file:
                file.write(query)
            answer = subprocess.run(
                ["openssl", "ts", "-reply", "-config", self.server.config,
                 "-queryfile", query_file, "-out", reply_file],
                capture_output=True, check=False)
            if answer.returncode != 0:
                sys.stderr.buffer.write(answer.stderr)
                self.send_error(500, "openssl ts -reply failed")
                return
            with open(reply_file, "rb") as file:
                reply = file.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, format, *args):
        sys.stderr.write("time-stamp authority: " + format % args + "\n")


def main():
    config, port_file = sys.argv[1:3]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), TimeStampHandler)
    server.config = config
    threading.Timer(LIFETIME_SECONDS, server.shutdown).start()
    with open(port_file + ".new", "w") as file:
        file.write(str(server.server_address[1]))
    os.rename(port_file + ".new", port_file)
    server.serve_forever()
    os._exit(0)


if __name__ == "__main__":
    main()
