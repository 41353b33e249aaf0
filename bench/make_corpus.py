#!/usr/bin/env python3
"""Makes a benchmark corpus. By default a few hundred MB of text, program files and data that
is already compressed, in a tree of sub-folders; the same seed gives the same corpus.
With "files" as second argument: many small files instead, the system's headers,
documentation and script libraries (about 18,000 files, 340 MB on Debian 12), where the cost
of each file counts more than the bytes."""
import gzip
import os
import random
import shutil
import sys
import zlib

MB = 1024 * 1024


def words_text(rng, size):
    words = ("sauvegarde dossier fichier archive restauration clef registre niveau compression "
             "the of and to in is that for it as was with be by on not he this are or his from "
             "backup folder file error warning info debug value key name date time path user").split()
    out, n = [], 0
    while n < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + ".\n"
        out.append(line)
        n += len(line)
    return "".join(out)[:size].encode()


def log_text(rng, size):
    out, n, t = [], 0, 1700000000
    levels = ["INFO", "DEBUG", "WARN", "ERROR"]
    while n < size:
        t += rng.randint(0, 3)
        line = "%d [%s] worker-%02d request id=%08x path=/api/v%d/items/%d took=%dms status=%d\n" % (
            t, rng.choice(levels), rng.randint(0, 15), rng.getrandbits(32), rng.randint(1, 3),
            rng.randint(0, 99999), rng.randint(1, 900), rng.choice([200, 200, 200, 404, 500]))
        out.append(line)
        n += len(line)
    return "".join(out)[:size].encode()


def csv_text(rng, size):
    out, n = ["id;name;amount;date;comment\n"], 0
    while n < size:
        line = "%d;client-%d;%.2f;2024-%02d-%02d;%s\n" % (
            rng.randint(1, 10 ** 6), rng.randint(1, 5000), rng.random() * 10000, rng.randint(1, 12),
            rng.randint(1, 28), rng.choice(["ok", "en attente", "payé", "annulé"]))
        out.append(line)
        n += len(line)
    return "".join(out)[:size].encode()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def copy_tree_files(src_root, dst_root, limit, rng, pick=None):
    """Copies regular files of src_root (no links) until `limit` bytes are copied. Of names that
    differ only in case the first is kept: a folder on Windows holds only one of them, and an
    archive with both is not sound."""
    total = 0
    taken = set()
    for folder, dirs, files in os.walk(src_root):
        dirs.sort()
        for name in sorted(files):
            src = os.path.join(folder, name)
            if os.path.islink(src) or not os.path.isfile(src):
                continue
            if pick and not pick(src):
                continue
            size = os.path.getsize(src)
            if size == 0 or size > 40 * MB:
                continue
            dst = os.path.join(dst_root, os.path.relpath(src, src_root))
            if dst.lower() in taken:
                continue
            taken.add(dst.lower())
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(src, dst)
            total += size
            if total >= limit:
                return total
    return total


def is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def many_files(root):
    for source in ("/usr/include", "/usr/share/doc", "/usr/lib/python3", "/usr/share/perl", "/usr/share/zoneinfo"):
        copy_tree_files(source, os.path.join(root, source.strip("/").replace("/", "-")), 10 ** 12, None)


def main():
    root = sys.argv[1]
    if os.path.exists(os.path.join(root, ".complete")):
        return
    shutil.rmtree(root, ignore_errors=True)
    if len(sys.argv) > 2 and sys.argv[2] == "files":
        many_files(root)
        open(os.path.join(root, ".complete"), "w").close()
        return
    rng = random.Random(20081214)
    # Text: source headers, documents, logs, tables.
    copy_tree_files("/usr/include", os.path.join(root, "text", "include"), 60 * MB, rng)
    for i in range(40):
        write(os.path.join(root, "text", "docs", "doc%02d.txt" % i), words_text(rng, rng.randint(100_000, 1_200_000)))
    for i in range(10):
        write(os.path.join(root, "text", "logs", "app%02d.log" % i), log_text(rng, 3 * MB))
    write(os.path.join(root, "text", "logs", "big.log"), log_text(rng, 100 * MB))
    for i in range(5):
        write(os.path.join(root, "text", "tables", "table%d.csv" % i), csv_text(rng, 4 * MB))
    # Program files.
    copy_tree_files("/usr/lib/x86_64-linux-gnu", os.path.join(root, "bin", "lib"), 90 * MB, rng, is_elf)
    # Already compressed: gzip files, pictures, packed data without a telling extension.
    for i in range(10):
        write(os.path.join(root, "packed", "logs%02d.gz" % i), gzip.compress(log_text(rng, 2 * MB), 6))
    for i in range(20):
        write(os.path.join(root, "packed", "photos", "img%03d.jpg" % i), rng.randbytes(rng.randint(500_000, 2_000_000)))
    for i in range(8):
        write(os.path.join(root, "packed", "data", "blob%d.dat" % i), rng.randbytes(4 * MB))
    write(os.path.join(root, "packed", "data", "backup.7z"), rng.randbytes(30 * MB))
    for i in range(5):
        write(os.path.join(root, "packed", "deflated%d.bin" % i), zlib.compress(words_text(rng, 6 * MB), 9))
    open(os.path.join(root, ".complete"), "w").close()


if __name__ == "__main__":
    main()
