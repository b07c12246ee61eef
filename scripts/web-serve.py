#!/usr/bin/env python3
"""Serves the browser build (build/web/site/) on loopback for ./play --web and the browser test.

Beyond Python's plain file server it sends every file with its proper type (the licences and
notices as UTF-8 text, so a browser shows them instead of downloading them; the manifest as a
web app manifest), answers with the pre-compressed FILE.gz the build made beside a file when the
browser accepts gzip, and asks browsers to check the page and the service worker on every visit
(so a new build is found; the service worker then replaces the cached files as a whole).

Usage: web-serve.py [--port N] [--bind ADDRESS] SITE_DIR
Port 0 picks a free port. The first line on standard output is the address being served.
"""
import argparse
import functools
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".md": "text/plain; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    "": "text/plain; charset=utf-8",  # LICENSE and other notices without an extension
}
# Looked at again on every visit; the rest may be kept for a while (the service worker decides).
REVALIDATE = {"/", "/index.html", "/sw.js", "/manifest.webmanifest"}


class Handler(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1].lower(), "application/octet-stream")

    def accepts_gzip(self):
        codings = self.headers.get("Accept-Encoding", "")
        return any(c.split(";")[0].strip() == "gzip" for c in codings.split(","))

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        served = path
        if self.accepts_gzip() and os.path.isfile(path + ".gz"):
            served = path + ".gz"
        try:
            f = open(served, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        size = os.fstat(f.fileno()).st_size
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(size))
        if served != path:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        route = self.path.split("?", 1)[0]
        self.send_header("Cache-Control", "no-cache" if route in REVALIDATE else "max-age=60")
        self.end_headers()
        return f

    def log_message(self, fmt, *args):
        if os.environ.get("MERRYDEN_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the MerryDen browser build")
    parser.add_argument("--port", type=int, default=8080, help="port (0: any free port), default 8080")
    parser.add_argument("--bind", default="127.0.0.1", help="address, default 127.0.0.1")
    parser.add_argument("site", help="the site folder (build/web/site)")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error("--port takes 0 to 65535")
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        parser.error("no index.html in " + args.site)
    handler = functools.partial(Handler, directory=args.site)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    try:
        server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    except OSError as e:
        print("web-serve: cannot listen on %s:%d: %s" % (args.bind, args.port, e.strerror), file=sys.stderr)
        return 1
    host, port = server.server_address[:2]
    print("http://%s:%d/" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
