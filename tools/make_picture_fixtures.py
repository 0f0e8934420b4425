#!/usr/bin/env python3
"""Makes the picture decoder fixtures in tests/uia/data/pictures (and one
ICC device link that tests embed into a JPEG) and, beside each picture, FILE.rgba: the pixels as ImageMagick decodes them (8-bit R, G, B, A
per pixel, rows top down). Run once when fixtures change; the outputs are
committed. PNG and TGA files are written here byte by byte so that every
colour type, bit depth and transparency chunk is present exactly; interlaced
PNGs and the JPEGs come from ImageMagick. 16-bit samples are 8-bit values
times 257, where dropping the low byte and rounding agree."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'tests', 'uia', 'data', 'pictures')
W, H = 9, 7


def source_pixel(x, y):
    r = (x * 255) // (W - 1)
    g = (y * 255) // (H - 1)
    b = ((x + y) * 37) % 256
    a = [0, 255, 128, 255, 64, 255, 200, 1, 255][x] if y % 2 else 255
    return r, g, b, a


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 16:
        return b''.join(struct.pack('>H', s * 257) for s in samples)
    if depth == 8:
        return bytes(samples)
    per_byte = 8 // depth
    out = bytearray()
    for i in range(0, len(samples), per_byte):
        byte = 0
        group = samples[i:i + per_byte]
        for j, s in enumerate(group):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def write_png(name, colour_type, depth, row_samples, plte=None, trns=None):
    raw = b''.join(b'\0' + pack_row(row_samples(y), depth) for y in range(H))
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, depth, colour_type, 0, 0, 0))
    if plte:
        data += chunk(b'PLTE', plte)
    if trns is not None:
        data += chunk(b'tRNS', trns)
    data += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(data)


def grey(x, y, levels):
    r, g, b, _ = source_pixel(x, y)
    return ((r + g + b) // 3) * (levels - 1) // 255


def make_pngs():
    for depth in (1, 2, 4, 8, 16):
        levels = 1 << min(depth, 8)
        write_png(f'grey{depth}.png', 0, depth, lambda y: [grey(x, y, levels) for x in range(W)])
    # Grey level 2 of 4 at 2 bits is transparent.
    write_png('grey2-trns.png', 0, 2, lambda y: [grey(x, y, 4) for x in range(W)], trns=struct.pack('>H', 2))
    for depth in (8, 16):
        write_png(f'grey-alpha{depth}.png', 4, depth,
                  lambda y: [v for x in range(W) for v in (grey(x, y, 256), source_pixel(x, y)[3])])
        write_png(f'rgb{depth}.png', 2, depth, lambda y: [v for x in range(W) for v in source_pixel(x, y)[:3]])
        write_png(f'rgba{depth}.png', 6, depth, lambda y: [v for x in range(W) for v in source_pixel(x, y)])
    write_png('rgba8-opaque.png', 6, 8, lambda y: [v for x in range(W) for v in source_pixel(x, 0)[:3] + (255,)])
    rgb_key = source_pixel(4, 0)[:3]
    write_png('rgb8-trns.png', 2, 8, lambda y: [v for x in range(W) for v in source_pixel(x, y)[:3]],
              trns=struct.pack('>HHH', *rgb_key))
    palette = [(i * 17, 255 - i * 17, (i * 53) % 256) for i in range(16)]
    plte = b''.join(bytes(c) for c in palette)
    for depth in (1, 2, 4, 8):
        count = min(1 << depth, 16)
        write_png(f'palette{depth}.png', 3, depth, lambda y: [(x + y) % count for x in range(W)], plte=plte[:3 * count])
    alphas = bytes([0, 40, 128, 255, 200, 7])  # shorter than the palette: the rest are opaque
    write_png('palette4-trns.png', 3, 4, lambda y: [(x * 3 + y) % 16 for x in range(W)], plte=plte, trns=alphas)
    for name in ('rgba8', 'palette4-trns', 'grey2'):
        subprocess.run(['convert', os.path.join(OUT, name + '.png'), '-interlace', 'PNG',
                        os.path.join(OUT, name + '-interlaced.png')], check=True)


def write_tga(name, image_type, depth, top_left, id_field=b''):
    def encode(p):
        r, g, b, a = p
        if depth == 16:
            v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3) | 0x8000
            return struct.pack('<H', v)
        if depth == 24:
            return bytes((b, g, r))
        return bytes((b, g, r, a))
    rows = [[source_pixel(x, y) for x in range(W)] for y in range(H)]
    if image_type == 10:
        # Two equal rows: one run packet that crosses a row boundary.
        rows[3] = rows[4] = [(10, 20, 30, 255)] * W
    stored = rows if top_left else rows[::-1]
    pixels = [encode(p) for row in stored for p in row]
    if image_type == 2:
        body = b''.join(pixels)
    else:
        body = bytearray()
        i = 0
        while i < len(pixels):
            run = 1
            while i + run < len(pixels) and run < 128 and pixels[i + run] == pixels[i]:
                run += 1
            if run > 1:
                body += bytes([0x80 | (run - 1)]) + pixels[i]
                i += run
            else:
                j = i + 1
                while j < len(pixels) and j - i < 128 and (j + 1 >= len(pixels) or pixels[j + 1] != pixels[j]):
                    j += 1
                body += bytes([j - i - 1]) + b''.join(pixels[i:j])
                i = j
        body = bytes(body)
    alpha_bits = 8 if depth == 32 else 0
    descriptor = alpha_bits | (0x20 if top_left else 0)
    header = struct.pack('<BBBHHBHHHHBB', len(id_field), 0, image_type, 0, 0, 0, 0, 0, W, H, depth, descriptor)
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(header + id_field + body)


def make_tgas():
    for image_type, kind in ((2, 'raw'), (10, 'rle')):
        for depth in (16, 24, 32):
            write_tga(f'{kind}{depth}-bottom-left.tga', image_type, depth, False)
        write_tga(f'{kind}32-top-left.tga', image_type, 32, True, id_field=b'fixture')


def make_jpegs(profiles):
    opaque = os.path.join(OUT, 'rgb8.png')
    jobs = [
        ('ycbcr.jpg', ['-quality', '90']),
        ('ycbcr-progressive.jpg', ['-quality', '90', '-interlace', 'JPEG']),
        ('grey.jpg', ['-colorspace', 'Gray', '-quality', '90']),
        ('cmyk.jpg', ['-colorspace', 'CMYK', '-quality', '95']),
        ('ycbcr-wide-profile.jpg', ['-profile', os.path.join(profiles, 'wide.icc'), '-quality', '95']),
    ]
    for name, options in jobs:
        subprocess.run(['convert', opaque] + options + [os.path.join(OUT, name)], check=True)


def write_references(profiles):
    for name in sorted(os.listdir(OUT)):
        if name.endswith('.rgba') or name.endswith('.icc'):
            continue
        path = os.path.join(OUT, name)
        extra = []
        if 'profile' in name:
            extra = ['-intent', 'Perceptual', '-profile', os.path.join(profiles, 'srgb.icc')]
        # TGA keeps its row order as an orientation that only -auto-orient applies.
        pixels = subprocess.run(['convert', path, '-auto-orient'] + extra + ['-depth', '8', 'rgba:-'], check=True,
                                capture_output=True).stdout
        with open(path + '.rgba', 'wb') as f:
            f.write(pixels)


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        tool = os.path.join(work, 'make_icc_profiles')
        subprocess.run(['g++', '-O1', os.path.join(HERE, 'make_icc_profiles.cpp'), '-o', tool, '-llcms2'], check=True)
        subprocess.run([tool, os.path.join(work, 'wide.icc'), os.path.join(work, 'srgb.icc'),
                        os.path.join(OUT, 'cmyk-device-link.icc')], check=True)
        make_pngs()
        make_tgas()
        make_jpegs(work)
        write_references(work)
    return 0


if __name__ == '__main__':
    sys.exit(main())
