#!/usr/bin/env python3
"""Writes what makes the page work offline and installable, beside it.

    make_offline.py FOLDER VERSION FONT.psf[.gz] [MORE.psf[.gz] ...]

FOLDER holds the built page (index.html, index.js, index.wasm).  Written
there: icon-192.png and icon-512.png, the letters "RF" in the page's own
8x16 font, yellow on the screen's blue; manifest.webmanifest; and sw.js, a
service worker that keeps the page's files in a cache named after the
version and the files' contents, so that a new release replaces them.
"""
import hashlib
import json
import os
import struct
import sys
import zlib

import psf

BLUE, YELLOW, WHITE = (0x00, 0x00, 0xAA), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)
PAGE = ["index.html", "index.js", "index.wasm"]
ICONS = [192, 512]


def glyph(fonts, ch):
    for _, _, glyphs, table in fonts:
        if ch in table:
            return glyphs[table[ch]]
    sys.exit(f"no glyph for {ch!r}")


def png(width, height, pixel):
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + \
        struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def icon(fonts, size):
    # A 24x24 grid: the two glyphs in its middle 16x16, a one-cell frame.
    letters = [glyph(fonts, "R"), glyph(fonts, "F")]

    def at(x, y):
        gx, gy = x * 24 // size, y * 24 // size
        if gx in (1, 22) and 1 <= gy <= 22 or gy in (1, 22) and 1 <= gx <= 22:
            return WHITE
        cx, cy = gx - 4, gy - 4
        if 0 <= cx < 16 and 0 <= cy < 16 and letters[cx // 8][cy] & (0x80 >> (cx % 8)):
            return YELLOW
        return BLUE
    return png(size, size, at)


WORKER = """// The page's files, kept for use without a network; made at build time.
const CACHE = 'rf-page-' + %(version)s;
const FILES = %(files)s;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE)
    .then(cache => cache.addAll(FILES.map(f => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

// A new release's worker takes over at once and drops the files of the old.
self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('rf-page-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then(cache => cache.match(event.request, { ignoreSearch: true }))
    .then(kept => kept || fetch(event.request)));
});
"""


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    folder, version, paths = argv[1], argv[2], argv[3:]
    fonts = [psf.read(p) for p in paths]
    written = {}
    for size in ICONS:
        written[f"icon-{size}.png"] = icon(fonts, size)
    manifest = {
        "name": "Rune-Forge joystick suite",
        "short_name": "Joysticks",
        "description": "Joystick test, setup and report",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "background_color": "#202020",
        "theme_color": "#0000aa",
        "icons": [{"src": f"icon-{s}.png", "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any"} for s in ICONS],
    }
    written["manifest.webmanifest"] = (json.dumps(manifest, indent=2) + "\n").encode()
    digest = hashlib.sha256()
    for name in PAGE:
        with open(os.path.join(folder, name), "rb") as f:
            digest.update(f.read())
    for name in sorted(written):
        digest.update(written[name])
    files = ["./"] + PAGE + sorted(written)
    written["sw.js"] = (WORKER % {"version": json.dumps(version + "-" + digest.hexdigest()[:12]),
                                  "files": json.dumps(files)}).encode()
    for name, data in written.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv)
