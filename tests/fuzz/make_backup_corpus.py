#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_backup_reader: a few small backups built from the format.

Each seed is one byte of options (restore mode, workers) followed by the backup's volumes,
joined by "#VOL#". Run from this folder; the output is committed.
"""
import os
import struct
import zlib

def i32(v):
    return struct.pack('<i', v)

def header(total, count, title=b''):
    return i32(len(title)) + title + i32(total) + i32(count)

def entry(name, stamp=0x586570E5):
    return i32(len(name)) + name + i32(stamp)

def segment(*blocks):
    return b'EC2\0' + b''.join(blocks) + i32(0)

def raw(data):
    return i32(-len(data)) + data

def compressed(data, level=1):
    stream = zlib.compress(data, level)
    return i32(len(stream)) + stream

text = b'\xb5\xb5\xb0\xb8 2024-03-05 000123;' * 40
seeds = {
    'one_file': header(len(text), 1) + entry(b'c:\\data\\a.db') + segment(compressed(text)) + i32(0),
    'raw_and_zlib': header(len(text) + 64, 2, b'\xb5\xb5\xb0\xb8')
        + entry(b'/home/u/data/b.db') + segment(raw(bytes(range(64))))
        + entry(b'c:\\data\\a.db') + segment(compressed(text, 9)) + i32(0),
    'empty_file': header(0, 1) + entry(b'empty.db') + segment() + i32(0),
    'file_list': header(20, 1) + entry(b'FILE:LIST') + segment(raw(b'a.db\t1483043045=3\r\n'))
        + entry(b'a.db') + segment(raw(b'abc')) + i32(0),
    'windows_name': header(3, 1) + entry(b'c:\\program files\\\xb5\xb5\\sys_user_table.db')
        + segment(compressed(b'abc', 6)) + i32(0),
}
volumes = [header(len(text) * 2, 1) + entry(b'a.db') + segment(compressed(text)) + i32(12) + b'NEXT:DISK002',
           segment(compressed(text)) + i32(12) + b'NEXT:DISK003',
           segment(raw(b'tail')) + entry(b'b.db') + segment() + i32(0)]
seeds['three_volumes'] = b'#VOL#'.join(volumes)

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'backup_reader')
os.makedirs(here, exist_ok=True)
for flags, (name, data) in enumerate(sorted(seeds.items())):
    with open(os.path.join(here, name), 'wb') as f:
        f.write(bytes([0x80 | 0x40 * (flags % 2) | (flags % 5)]) + data)
