#!/usr/bin/env python3
"""Publishes a Brimvault release for the update check.

Given the release's program file, its version and its notes, writes into OUT_DIR:

    update/Brimvault.ini      the update descriptor (size and MD5 of the program computed here)
    update/Brimvault.ini.sig  its detached signature: RSA, SHA-256, PKCS #1 v1.5, raw bytes

Copy both to the web server under /update/, and the program file to the address given with
--url. The private key is the publisher's and stays outside the repository; the program only
carries the public half (the build setting BV_UPDATE_PUBLIC_KEY). Needs openssl.

    scripts/publish_update.py --program build/win64/shell/Brimvault.exe --version 1.0.1.22 \\
        --notes notes.txt --url https://www.brimvault.org/files/Brimvault.exe \\
        --key ~/keys/brimvault_update_private.pem --out site

A key pair, once:  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out private.pem
                   openssl pkey -in private.pem -pubout -out public.pem
"""

import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile

DESCRIPTOR_NAME = "Brimvault.ini"


class PublishError(Exception):
    pass


def check_value(label, value):
    # Blanks and "#" separate the descriptor's items; a value can hold neither.
    if not value or re.search(r"[\x00-\x20#]", value):
        raise PublishError(f"{label} must be one word without blanks or '#': {value!r}")
    return value


def check_version(version):
    parts = version.split(".")
    if len(parts) != 4 or not all(p.isdigit() and int(p) <= 32767 for p in parts):
        raise PublishError(f"the version must be four numbers from 0 to 32767 joined by '.': {version!r}")
    return version


def descriptor_text(version, url, size, md5, author, mail, web, notes):
    """The descriptor: seven "label#value" lines, then "comment#" and the notes. The body's
    last character is never part of the notes, so the text ends with one LF: a CR LF there would
    leave its CR at the end of the notes."""
    notes = notes.replace("\r\n", "\n").replace("\r", "\n").rstrip("\n").replace("\n", "\r\n")
    lines = [
        f"Version#{check_version(version)}",
        f"Fichier#{check_value('the address', url)}",
        f"Taille#{size}",
        f"MD5#{md5}",
        f"Auteur#{check_value('the author', author)}",
        f"Email#{check_value('the mail address', mail)}",
        f"Site#{check_value('the web page', web)}",
    ]
    return "\r\n".join(lines) + "\r\ncomment#" + notes + "\n"


def run_openssl(*args):
    result = subprocess.run(["openssl", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise PublishError(f"openssl {' '.join(args[:2])} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def public_key_of(key_path, folder):
    """Writes the public half of an RSA private key of 2048 bits or more; refuses other keys."""
    public = os.path.join(folder, "public.pem")
    run_openssl("pkey", "-in", key_path, "-pubout", "-out", public)
    text = run_openssl("pkey", "-pubin", "-in", public, "-noout", "-text").decode(errors="replace")
    match = re.search(r"Public-Key: \((\d+) bit\)", text)
    if not match or int(match.group(1)) < 2048 or "Modulus" not in text:
        raise PublishError("the key must be an RSA private key of at least 2048 bits")
    return public


def sign(descriptor_path, key_path, public_path, signature_path):
    run_openssl("dgst", "-sha256", "-sign", key_path, "-out", signature_path, descriptor_path)
    # Check the signature with the public half before anything is published.
    run_openssl("dgst", "-sha256", "-verify", public_path, "-signature", signature_path, descriptor_path)


def publish(program, version, notes, url, key, out, author, mail, web):
    with open(program, "rb") as f:
        data = f.read()
    text = descriptor_text(version, url, len(data), hashlib.md5(data).hexdigest().upper(),
                           author, mail, web, notes)
    try:
        body = text.encode("cp1252")  # the program reads the descriptor in the ANSI code page
    except UnicodeEncodeError as e:
        raise PublishError(f"the descriptor holds a character outside Windows-1252: {e}") from None
    with tempfile.TemporaryDirectory() as tmp:
        public = public_key_of(key, tmp)
        folder = os.path.join(out, "update")
        os.makedirs(folder, exist_ok=True)
        descriptor = os.path.join(folder, DESCRIPTOR_NAME)
        with open(descriptor, "wb") as f:
            f.write(body)
        sign(descriptor, key, public, descriptor + ".sig")
    return descriptor


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the release's Brimvault.exe")
    parser.add_argument("--version", required=True, help="its version, e.g. 1.0.1.22")
    parser.add_argument("--notes", required=True, help="file with the release notes (UTF-8), or - for none")
    parser.add_argument("--url", required=True, help="address the program file is downloaded from")
    parser.add_argument("--key", required=True, help="the publisher's private key (PEM)")
    parser.add_argument("--out", required=True, help="folder that receives update/Brimvault.ini and .sig")
    parser.add_argument("--author", default="Pellwin")
    parser.add_argument("--mail", default="contact@brimvault.org")
    parser.add_argument("--web", default="https://www.brimvault.org/")
    args = parser.parse_args(argv[1:])
    notes = ""
    if args.notes != "-":
        with open(args.notes, encoding="utf-8-sig") as f:
            notes = f.read()
    try:
        descriptor = publish(args.program, args.version, notes, args.url, args.key, args.out,
                             args.author, args.mail, args.web)
    except (PublishError, OSError) as e:
        print(f"publish_update: {e}", file=sys.stderr)
        return 1
    print(descriptor)
    print(descriptor + ".sig")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
