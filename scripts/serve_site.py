#!/usr/bin/env python3
"""Serves a built site on 127.0.0.1, each file compressed for a browser that
asks: FILE.br or FILE.gz beside FILE (the build makes both), chosen by the
request's Accept-Encoding, brotli first, with the type of FILE itself.
Each answer says when FILE last changed, and a browser that asks whether it
changed since then gets a bare 304: a second visit loads from its own cache.

    serve_site.py [--port N] SITE_DIR

Prints the address it serves on, then serves until stopped (Ctrl-C).
"""
import argparse
import email.utils
import http.server
import pathlib
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
    ".jpg": "image/jpeg",
}
# What each encoding's file ends with, in the order they are preferred.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings a request's Accept-Encoding accepts (q above 0)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


def make_handler(root):
    class SiteHandler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.answer(send_body=True)

        def do_HEAD(self):
            self.answer(send_body=False)

        def answer(self, send_body):
            path = self.path.split("?", 1)[0].split("#", 1)[0]
            if path.endswith("/"):
                path += "index.html"
            file = (root / path.lstrip("/")).resolve()
            # Only the site's own files, never the compressed ones asked for
            # by name or anything outside the site.
            if root not in file.parents or file.suffix in (".br", ".gz") or not file.is_file():
                self.send_error(404, "Not found")
                return
            body_file, coding = file, None
            codings = accepted(self.headers.get("Accept-Encoding"))
            for name, suffix in ENCODINGS:
                candidate = file.with_name(file.name + suffix)
                if name in codings and candidate.is_file():
                    body_file, coding = candidate, name
                    break
            modified = int(file.stat().st_mtime)
            since = self.headers.get("If-Modified-Since")
            try:
                unchanged = since is not None and email.utils.parsedate_to_datetime(since).timestamp() >= modified
            except (TypeError, ValueError):
                unchanged = False
            if unchanged:
                self.send_response(304)
                self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
                self.send_header("Vary", "Accept-Encoding")
                self.send_header("Cache-Control", "no-cache")
                self.end_headers()
                return
            body = body_file.read_bytes()
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(file.suffix, "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
            if coding:
                self.send_header("Content-Encoding", coding)
            self.end_headers()
            if send_body:
                self.wfile.write(body)

        def log_message(self, format, *args):
            sys.stderr.write("%s %s\n" % (self.address_string(), format % args))

    return SiteHandler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0, help="the port (default: a free one)")
    parser.add_argument("site", help="the built site's folder, such as build-web/site")
    args = parser.parse_args()
    root = pathlib.Path(args.site).resolve()
    if not (root / "index.html").is_file():
        parser.error(f"{args.site} holds no index.html: build the site first (./run.sh --web builds it)")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(root))
    print(f"Serving {root} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
