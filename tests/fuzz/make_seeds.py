#!/usr/bin/env python3
"""Writes the fuzzer's hostile seeds into tests/fixtures/fuzz/seeds/, from the
project's own images: files small outside and huge inside, which the decoder
must refuse without paying for what they declare.

    python3 tests/fuzz/make_seeds.py
"""
import pathlib
import struct
import zlib

root = pathlib.Path(__file__).resolve().parents[2]
seeds = root / "tests/fixtures/fuzz/seeds"


def segments(jpeg):
    """(offset, marker, length) of each segment up to the first scan's."""
    at = 2
    while at + 4 <= len(jpeg) and jpeg[at] == 0xFF:
        marker, length = jpeg[at + 1], struct.unpack(">H", jpeg[at + 2:at + 4])[0]
        yield at, marker, length
        if marker == 0xDA:
            return
        at += 2 + length


def declaring(jpeg, width, height, keep):
    """The JPEG with its frame's size changed, cut keep bytes into its first scan."""
    out = bytearray(jpeg)
    for at, marker, length in segments(jpeg):
        if marker in (0xC0, 0xC2):
            out[at + 5:at + 9] = struct.pack(">HH", height, width)
        if marker == 0xDA:
            return bytes(out[:at + 2 + length + keep]) + b"\xff\xd9"
    raise ValueError("no scan")


def png(width, height, data):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def main():
    seeds.mkdir(parents=True, exist_ok=True)
    baseline = (root / "resources/image_icon1.jpg").read_bytes()
    progressive = (root / "tests/fixtures/progressive.jpg").read_bytes()
    (seeds / "jpeg_truncated_16384_square.jpg").write_bytes(declaring(baseline, 16384, 16384, 300))
    (seeds / "jpeg_progressive_truncated_16384_square.jpg").write_bytes(declaring(progressive, 16384, 16384, 300))
    # 1 x 1 declared, 16 MiB inflated: far more data than the header implies.
    (seeds / "png_data_past_its_header.png").write_bytes(png(1, 1, zlib.compress(bytes(16 << 20), 9)))


if __name__ == "__main__":
    main()
