#!/usr/bin/python3
"""Turns the Vietnamese guide (docs/huong-dan.md) into one HTML file that
opens in any browser with nothing beside it: the pictures it shows are
embedded (data: URIs), a table of contents comes before the first section,
and the section anchors are those GitHub gives the same headings, so the
guide's own links work in both. The packages ship the result as
huong-dan.html beside the programs.

Needs python3-markdown (Debian's, hence /usr/bin/python3). The output is
the same bytes on every run for the same input.

usage: guide-html.py GUIDE.md OUTPUT.html
"""
import base64
import html
import os
import re
import sys

import markdown
from markdown.extensions.toc import slugify_unicode

MIME = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg"}

STYLE = """
body { font-family: "Segoe UI", Arial, sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em;
       line-height: 1.5; color: #18181b; }
h1, h2, h3 { color: #c2410c; line-height: 1.25; }
h2 { border-bottom: 2px solid #f97316; padding-bottom: .2em; margin-top: 2em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #a1a1aa; padding: .3em .6em; vertical-align: top; text-align: left; }
th { background: #f4f4f5; }
img { max-width: 100%; height: auto; }
td img { max-width: 17em; border: 1px solid #a1a1aa; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f4f4f5; }
pre { padding: .6em; overflow-x: auto; }
.toc { background: #f4f4f5; padding: .5em 1.5em; border-left: 4px solid #f97316; }
"""


def embed_images(body, folder):
    """Every <img src="relative path"> with its file's bytes in place of the
    path; a picture that is missing stops the conversion."""
    def inline(m):
        src = html.unescape(m.group(2))
        if re.match(r"^[a-z]+:", src):
            return m.group(0)
        path = os.path.join(folder, src)
        ext = os.path.splitext(path)[1].lower()
        if ext not in MIME or not os.path.isfile(path):
            sys.exit(f"guide-html.py: picture {src} is missing or not PNG/JPEG ({path})")
        with open(path, "rb") as f:
            data = base64.b64encode(f.read()).decode("ascii")
        return f'{m.group(1)}"data:{MIME[ext]};base64,{data}"'
    return re.sub(r'(<img[^>]*?\ssrc=)"([^"]*)"', inline, body)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, target = sys.argv[1:3]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    md = markdown.Markdown(extensions=["tables", "sane_lists", "toc"],
                           extension_configs={"toc": {"slugify": slugify_unicode, "toc_depth": "2-2"}})
    body = embed_images(md.convert(text), os.path.dirname(os.path.abspath(source)))
    title = re.search(r"^# (.+)$", text, re.M).group(1).strip()
    toc = md.toc.replace('<div class="toc">', '<nav class="toc">', 1).replace("</div>", "</nav>")
    first = body.find("<h2")
    if first >= 0:
        body = body[:first] + toc + "\n" + body[first:]
    page = (f'<!DOCTYPE html>\n<html lang="vi">\n<head>\n<meta charset="utf-8">\n'
            f'<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n{body}\n</body>\n</html>\n")
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
