#!/usr/bin/env python3
"""Writes the seed corpus of every harness into fuzz/corpus/ (run from anywhere)."""
import io
import os
import struct
import zipfile

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(harness, name, data):
    d = os.path.join(top, harness)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def record(width, fields):
    """A record of width bytes, blank but for (column, text) pairs, columns from 1."""
    r = bytearray(b" " * width)
    for col, text in fields:
        t = text.encode("latin-1")
        r[col - 1:col - 1 + len(t)] = t
    return bytes(r)


# Mail.Dat reader: the first byte picks the record length
# (0 2000, 1 411, 2 90, 3 852, 4 130, 5 352, 6 8, 7 1).
SEG, CSM, TINY = b"\x01", b"\x03", b"\x06"
seg1 = record(411, [(1, "JOB00001"), (9, "0001"), (13, "FIRST SEGMENT")])
seg2 = record(411, [(1, "JOB00001"), (9, "0002"), (13, "SECOND SEGMENT")])
put("maildat_reader", "lf", SEG + seg1 + b"\n" + seg2 + b"\n")
put("maildat_reader", "crlf", SEG + seg1 + b"\r\n" + seg2 + b"\r\n")
put("maildat_reader", "cr-only-two", SEG + seg1 + b"\r" + seg2 + b"\r")
put("maildat_reader", "cr-only-one", SEG + seg1 + b"\r")
put("maildat_reader", "cr-only-short", SEG + seg1[:300] + b"\r" + seg2[:300] + b"\r")
put("maildat_reader", "lone-cr-past-a-record", SEG + seg1 + b"X\rJOB00001")
# a last line ending in a lone CR, blank for a record's length, text after it
put("maildat_reader", "cr-only-text-past-blank-record", b"\x0a\x01JOB \r\n\x1a" + b" " * 109 + b"]" * 40 + b"   \r")
put("maildat_reader", "truncated", SEG + seg1 + b"\n" + seg2[:200])
put("maildat_reader", "no-last-line-end", SEG + seg1 + b"\n" + seg2)
put("maildat_reader", "blank-long-line", SEG + b" " * 900 + b"JOB00001" * 40 + b"\n" + seg2 + b"\n")
put("maildat_reader", "long-line", SEG + seg1 + seg2 + b"\n")
put("maildat_reader", "blank-lines", SEG + b"\n\n   \r\n\t\x1a\n" + seg1 + b"\n\n")
put("maildat_reader", "short-and-long", SEG + b"JOB00001\n" + seg1 + b"EXTRA\n")
put("maildat_reader", "csm", CSM + b"".join(record(852, [(1, "JOB00001"), (9, "0001"), (13, "T"), (15, "%06d" % i)]) + b"\r\n" for i in range(1, 4)))
put("maildat_reader", "tiny-records", TINY + b"ABCDEFGH\nAB\n        \nABCDEFGHIJ\r\n\x1a")
put("maildat_reader", "empty", SEG)

# Mail.Dat job files: HDR, SEG, CSM, CLR parted by lines "@@".
PART = b"\n@@\n"


def header(version, seg_count, csm_count, clr_count=None):
    fields = [(1, "JOB00001"), (9, version), (13, "JOB NAME")]
    if version in ("98-1", "98-2", "00-1", "02-1", "02-2"):
        fields += [(228, "%06d" % seg_count), (256, "%06d" % csm_count), (263, "%06d" % (clr_count or 0))]
    else:
        fields += [(233, "%06d" % seg_count), (275, "%06d" % csm_count)]
    if version == "00-1":
        fields.append((382, "C"))
    elif version not in ("98-1", "98-2"):
        fields.append((17, "C"))
    return record(2000, fields)


def segment(n):
    return record(411, [(1, "JOB00001"), (9, "%04d" % n), (13, "SEGMENT %d" % n)])


def summary(n):
    return record(852, [(1, "JOB00001"), (9, "0001"), (13, "T"), (15, "%06d" % n), (21, "SACK")])


def label(n):
    return record(352, [(1, "JOB00001"), (9, "%06d" % n), (15, "DEST LINE %d" % n)])


def lines(records, end=b"\r\n"):
    return b"".join(r + end for r in records)


put("maildat_files", "sound", PART.join([lines([header("21-1", 2, 3)]), lines([segment(1), segment(2)]),
                                         lines([summary(i) for i in (1, 2, 3)])]))
put("maildat_files", "truncated-csm", PART.join([lines([header("21-1", 1, 3)]), lines([segment(1)]),
                                                 lines([summary(1), summary(2)]) + summary(3)[:100]]))
put("maildat_files", "truncated-hdr", PART.join([header("21-1", 1, 1)[:1500], lines([segment(1)]),
                                                 lines([summary(1)])]))
put("maildat_files", "cr-only-seg", PART.join([lines([header("21-1", 2, 1)]), lines([segment(1), segment(2)], b"\r"),
                                               lines([summary(1)])]))
put("maildat_files", "old-with-labels", PART.join([lines([header("00-1", 1, 2, 2)]), lines([segment(1)]),
                                                   lines([summary(1), summary(2)]), lines([label(1), label(2)])]))
put("maildat_files", "old-without-labels", PART.join([lines([header("02-2", 1, 1, 1)]), lines([segment(1)]),
                                                      lines([summary(1)])]))
put("maildat_files", "version-changes", PART.join([lines([header("21-1", 1, 1), header("98-1", 1, 1, 1)]),
                                                   lines([segment(1)]), lines([summary(1)]), lines([label(1)])]))
put("maildat_files", "header-only", lines([header("26-1", 1, 1)]))
put("maildat_files", "blank-header", PART.join([b"   \r\n", lines([segment(1)]), lines([summary(1)])]))
put("maildat_files", "empty-files", PART.join([lines([header("21-1", 0, 0)]), b"", b""]))


# Zip archives.
def archive(members, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for m in members:
            if isinstance(m, zipfile.ZipInfo):
                z.writestr(m, b"target")
            else:
                name, data = m
                z.writestr(name, data)
    return out.getvalue()


put("zip_unpack", "job", archive([("JOB.HDR", header("21-1", 1, 1) + b"\r\n"), ("JOB.SEG", segment(1) + b"\r\n"),
                                   ("JOB.CSM", summary(1) + b"\r\n")]))
put("zip_unpack", "b-a-a-c", archive([("b", b"new b"), ("a", b"new a"), ("a/c", b"new a/c")]))
put("zip_unpack", "replaces-own", archive([("b", b"new b"), ("a/c", b"new a/c"), ("a/d", b"new a/d")]))
put("zip_unpack", "stored", archive([("x/y/z.txt", b"stored"), ("w.txt", b"")], zipfile.ZIP_STORED))
put("zip_unpack", "bomb", archive([("bomb.bin", b"\0" * (2 << 20))]))
put("zip_unpack", "climbing", archive([("../out.txt", b"x"), ("/abs.txt", b"x"), ("a/../../x", b"x")]))
put("zip_unpack", "backslash", archive([("dir\\file.txt", b"x"), ("C:\\drive.txt", b"x")]))
put("zip_unpack", "twice", archive([("x", b"1"), ("./x", b"2")]))
put("zip_unpack", "folders", archive([("d/", b""), ("d/f", b"f"), ("e/", b"")]))
link = zipfile.ZipInfo("link")
link.create_system = 3
link.external_attr = (0o120777 << 16)
put("zip_unpack", "link", archive([link, ("link/f", b"through the link")]))
put("zip_unpack", "empty", archive([]))
whole = archive([("one", b"1" * 5000), ("two", b"2" * 5000)])
put("zip_unpack", "truncated", whole[:len(whole) // 2])
# A member whose declared size is less than it expands to.
lying = bytearray(archive([("lies", b"L" * 100000)]))
for sig, off in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
    at = lying.find(sig)
    lying[at + off:at + off + 4] = struct.pack("<I", 10)
put("zip_unpack", "lying-size", bytes(lying))

# Profile files.
put("profile_file", "plain", b"[Settings]\r\nLast File=C:\\JOBS\\A.HDR\r\nPrinter = Tags\r\n\r\n[Window]\r\nx=1\r\n")
put("profile_file", "no-bracket", b"[Settings\nLast File=x\n[Other]\nk=v\n")
put("profile_file", "no-bracket-last", b"[a]\nk=v\n[broken")
put("profile_file", "no-bracket-own-section", b"[Fuzz Section\nLast File=old\n")
put("profile_file", "has-the-entry", b"[fuzz section]\nlast file = old\n")
put("profile_file", "comments", b"; kept\n# also\n[s]\n;inside\nk=v\n")
put("profile_file", "duplicates", b"[s]\nk=1\nk=2\n[S]\nk=3\n")
put("profile_file", "odd-lines", b"=\nno equals\n[]\n[ s ]\n = v\nk==v\n\x00\xff\xfe\n")
put("profile_file", "latin1", b"[Einstellungen]\nDatei=C:\\M\xfcller\\A.HDR\n")
put("profile_file", "bom", b"\xef\xbb\xbf[s]\nk=v\n")
put("profile_file", "empty", b"")
# Found by the fuzzer: a line in the form the reader keeps lines, among others it cannot take.
put("profile_file", "own-mark", b"\n;\x1f\xe4\xe4*=\nnot;#\xbb also\n[s4\0\0\0\0;*\xbbept\n equals\n[]# als\n[ so\n[\xff \xff]")
# Found by the fuzzer: a second byte-order mark, before a line in the form the reader keeps lines.
put("profile_file", "two-marks", b"\xef\xbb\xbf\xef\xbb\xbf;\x1f=[v\n;\x1f=[v\n")
# And a mark on a line of its own, which became the first line once the blank line before it went.
put("profile_file", "mark-line", b"\n\xef\xbb\xbf\n[ \n[ sn\n[\xff \xff]")
