#!/usr/bin/env python3
"""Writes the user guide as HTML: docs/guide-fr.md and docs/guide-en.md become guide-fr.html and
guide-en.html in the output folder, each a page of its own (no outside style sheet or script),
with the pictures they name copied into images/ beside them.

    docs/make_guide.py OUT_DIR [--images docs/images]

Needs Python's markdown module (Debian package python3-markdown, installed by scripts/setup.sh).
"""

import argparse
import html
import os
import re
import shutil
import sys

import markdown

DOCS = os.path.dirname(os.path.abspath(__file__))
GUIDES = {"fr": "guide-fr.md", "en": "guide-en.md"}
OTHER = {"fr": ("guide-en.html", "English version"), "en": ("guide-fr.html", "Version française")}

STYLE = """
body { font-family: "Segoe UI", Tahoma, sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em;
       line-height: 1.5; color: #222; }
h1 { border-bottom: 2px solid #5a4a8a; padding-bottom: .2em; }
h2 { margin-top: 1.8em; color: #3d2f6b; }
code, pre { font-family: Consolas, monospace; background: #f3f1f8; }
pre { padding: .6em; overflow-x: auto; }
img { max-width: 100%; border: 1px solid #ccc; margin: .5em 0; }
nav { text-align: right; font-size: .9em; }
"""


def page(lang, body):
    title = re.search(r"<h1>(.*?)</h1>", body)
    other_file, other_name = OTHER[lang]
    return (f'<!DOCTYPE html>\n<html lang="{lang}">\n<head>\n<meta charset="utf-8">\n'
            f'<title>{title.group(1) if title else "Brimvault"}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n'
            f'<nav><a href="{other_file}">{html.escape(other_name)}</a></nav>\n{body}\n</body>\n</html>\n')


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out", help="folder that receives the pages and images/")
    parser.add_argument("--images", default=os.path.join(DOCS, "images"), help="folder of the pictures")
    args = parser.parse_args(argv[1:])
    os.makedirs(os.path.join(args.out, "images"), exist_ok=True)
    missing = []
    for lang, source in GUIDES.items():
        with open(os.path.join(DOCS, source), encoding="utf-8") as f:
            text = f.read()
        for picture in re.findall(r"!\[[^\]]*\]\(images/([^)]+)\)", text):
            found = os.path.join(args.images, picture)
            if os.path.isfile(found):
                shutil.copy2(found, os.path.join(args.out, "images", picture))
            else:
                missing.append(found)
        body = markdown.markdown(text, extensions=["fenced_code"], output_format="html5")
        target = os.path.join(args.out, source.replace(".md", ".html"))
        with open(target, "w", encoding="utf-8") as f:
            f.write(page(lang, body))
        print(target)
    if missing:
        print("make_guide: pictures missing (run docs/make_screenshots.py):\n  " + "\n  ".join(missing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
