#!/usr/bin/env python3
"""Checks the release packages of scripts/package.sh as a user, a packager
and a distributor meet them: the zip unpacked and each program's version
asked, the Windows programs' size, stripping and imports, the licence and
the third-party notices; the .deb unpacked into a temporary root (never
installed on the machine) with its metadata, man pages, timer, copyright
file and changelog, and checked by lintian; the checksums; the .deb built a
second time from a copy of the tree elsewhere, which must give the same
bytes; and the installer's licence page, then the installer installed and
uninstalled silently under Wine, the installed window program started and
its settings saved in the user's AppData; in each of the three, the guide
and the ready-made designs of examples/.

usage: check_packages.py PACKAGE_DIR
VERSION is project(VERSION) of CMakeLists.txt.
Needs WINEPREFIX (the Windows test prefix), a display for the window
(scripts/test.sh runs it under xvfb-run) and quorvan-probe.exe in
build/windows (cmake --build --preset windows --target quorvan-probe). The
second build of the .deb's programs takes a few minutes: no ccache, the
tests left out. Prints one line per check and "N passed, M failed"; exit
status 0 when all passed.
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "scripts"))
from notices import parse_deb822  # noqa: E402  (the .deb's copyright file is read as it was written)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_RUN = os.path.join(ROOT, "cmake", "wine-run.sh")
PROBE = os.path.join(ROOT, "build", "windows", "tests", "win", "quorvan-probe.exe")
LICENSE = os.path.join(ROOT, "LICENSE")
READ_FIRST = "đọc trước.txt"
NOTICES = "THIRD-PARTY-NOTICES.txt"
ZIP_FILES = {"quorvan.exe", "quorvan-cli.exe", "quorvan-printer.exe", "README.md", "LICENSE.txt", NOTICES, READ_FIRST,
             "examples/fendral.json"}
# The libraries built into the Windows programs: the start of each one's
# title in the notices, where its notice comes from, words of it, and a
# program that holds it (stb_image_write writes the PNG files of the
# command line and the virtual printer; the window writes none).
WINDOWS_LIBRARIES = [
    ("nlohmann-json ", "Debian package nlohmann-json3-dev", "2013-2022 Niels Lohmann", "quorvan.exe"),
    ("stb (stb_image_write) ", "Debian package libstb-dev", "Sean Barrett", "quorvan-cli.exe"),
    ("utf8proc ", "Debian's source package of utf8proc", "## Unicode data license ##", "quorvan.exe"),
    ("zlib ", "Debian package libz-mingw-w64-dev", "Jean-loup Gailly and Mark Adler", "quorvan.exe"),
    ("MinGW-w64 runtime ", "Debian package mingw-w64-", "Files: mingw-w64-libraries/winpthreads/*", "quorvan.exe"),
    ("GCC runtime libraries (libstdc++, libgcc) for MinGW-w64 ", "Debian package g", "GCC RUNTIME LIBRARY EXCEPTION",
     "quorvan.exe"),
]
# The libraries compiled into the .deb's programs: the Files of their first
# paragraph in its copyright file, and their copyright holder.
DEB_LIBRARIES = [("usr/include/nlohmann/*", "Niels Lohmann"), ("usr/include/stb/*", "Sean Barrett")]
PACKAGE_NAMES = re.compile(r"^quorvan(-[0-9.]+-windows-x64\.zip|-[0-9.]+-setup\.exe|_[0-9.]+_amd64\.deb)$")
WINDOW_MAX_BYTES = 2_000_000
# The DLLs every Windows 10/11 has; anything else would have to be shipped.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "uxtheme.dll",
               "winspool.drv", "ws2_32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll",
               "advapi32.dll", "shlwapi.dll", "bcrypt.dll", "version.dll", "ntdll.dll", "oleacc.dll"}
GUIDE = "huong-dan.html"


def guide_and_designs():
    """What the packages carry of docs/ and examples/, as paths inside the
    package: the guide made from docs/huong-dan.md, and every design of
    examples/ with its logos, as the repository holds them."""
    ex = os.path.join(ROOT, "examples")
    files = {f"examples/{n}" for n in os.listdir(ex) if n.endswith(".json")}
    files |= {f"examples/logos/{n}" for n in os.listdir(os.path.join(ex, "logos")) if n.endswith(".png")}
    return files | {GUIDE}


SHIPPED = guide_and_designs()
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvan"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
WAIT_S = 120


class Failed(Exception):
    pass


def expect(what, ok, detail=""):
    if not ok:
        raise Failed(f"{what}: {detail}" if detail != "" else what)


def run(*cmd, timeout=WAIT_S, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, errors="replace", **kw)


def wine(*cmd, timeout=WAIT_S):
    return run(WINE_RUN, *cmd, timeout=timeout)


def version_resource(exe):
    """FileVersion and ProductVersion of a PE file's version resource."""
    data = open(exe, "rb").read()
    out = {}
    for key in ("FileVersion", "ProductVersion"):
        at = data.find(key.encode("utf-16le") + b"\0\0")
        expect(f"{os.path.basename(exe)} has a version resource", at >= 0)
        at += 2 * len(key) + 2
        while data[at:at + 2] == b"\0\0":  # padding to the value
            at += 2
        end = data.find(b"\0\0", at)
        end += (end - at) % 2
        out[key] = data[at:end].decode("utf-16le")
    return out


def imports(exe):
    dump = run("x86_64-w64-mingw32-objdump", "-p", exe).stdout
    return {m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)}


def is_stripped(exe):
    heads = run("x86_64-w64-mingw32-objdump", "-h", exe).stdout
    syms = run("x86_64-w64-mingw32-objdump", "-t", exe).stdout
    return ".debug" not in heads and not re.search(r"^\[\s*\d+\]", syms, re.M)


# --- the zip ------------------------------------------------------------------


def check_zip(pkg, version, tmp):
    path = os.path.join(pkg, f"quorvan-{version}-windows-x64.zip")
    with zipfile.ZipFile(path) as z:
        names = {i.filename for i in z.infolist()}
        expect("the zip holds the programs, README, the read-first text, the guide and the designs",
               names == ZIP_FILES | SHIPPED, names ^ (ZIP_FILES | SHIPPED))
        info = z.getinfo(READ_FIRST)
        expect("the read-first name is marked UTF-8 in the zip", info.flag_bits & 0x800)
        text = z.read(READ_FIRST)
        expect("the read-first text is UTF-8 with a BOM and Windows line ends",
               text.startswith(b"\xef\xbb\xbf") and b"\r\n" in text and b"\n" not in text.replace(b"\r\n", b""))
        expect("the read-first text is the Vietnamese one of this version",
               f"QUORVAN {version} – ĐỌC TRƯỚC" in text.decode("utf-8-sig"))
        expect("LICENSE.txt is the project's licence with Windows line ends",
               z.read("LICENSE.txt") == open(LICENSE, "rb").read().replace(b"\n", b"\r\n"))
        notices = z.read(NOTICES)
        expect("the notices are UTF-8 with a BOM and Windows line ends",
               notices.startswith(b"\xef\xbb\xbf") and b"\n" not in notices.replace(b"\r\n", b""))
        check_windows_notices(notices.decode("utf-8-sig").replace("\r\n", "\n"), version)
        z.extractall(tmp)


def notice_sections(text):
    """{title: body} of the notices, one section per library."""
    parts = re.split(r"^-{78}\n(\d+\. .+)\n-{78}\n", text, flags=re.M)
    return {re.sub(r"^\d+\. ", "", title): body for title, body in zip(parts[1::2], parts[2::2])}


def check_windows_notices(text, version):
    expect("the notices name this version", text.startswith(f"Quorvan {version}: third-party notices"))
    sections = notice_sections(text)
    for start, source, words, program in WINDOWS_LIBRARIES:
        found = [t for t in sections if t.startswith(start)]
        expect(f"the notices have one section for {start.strip()}", len(found) == 1, list(sections))
        body = sections[found[0]]
        expect(f"{start.strip()}: in {program}", re.search(rf"^In: +(.*, )?{re.escape(program)}(,|$)", body, re.M),
               body[:300])
        expect(f"{start.strip()}: from {source}", re.search(rf"^From: +{re.escape(source)}", body, re.M), body[:300])
        expect(f"{start.strip()}: its notice", words in body)
    expect("the notices name no other library", len(sections) == len(WINDOWS_LIBRARIES), list(sections))


def check_windows_programs(version, tmp):
    for name in ("quorvan-cli", "quorvan-printer"):
        r = wine(os.path.join(tmp, name + ".exe"), "--version")
        expect(f"{name}.exe --version", r.returncode == 0 and r.stdout.strip() == f"{name} {version}",
               r.stdout + r.stderr)
    for name in ("quorvan", "quorvan-cli", "quorvan-printer"):
        exe = os.path.join(tmp, name + ".exe")
        v = version_resource(exe)
        expect(f"{name}.exe version resource", v == {"FileVersion": version, "ProductVersion": version}, v)
        expect(f"{name}.exe stripped", is_stripped(exe))
        extra = imports(exe) - SYSTEM_DLLS
        expect(f"{name}.exe needs no DLL beyond Windows' own", not extra, extra)
    size = os.path.getsize(os.path.join(tmp, "quorvan.exe"))
    print(f"  quorvan.exe: {size} bytes")
    expect(f"quorvan.exe at most {WINDOW_MAX_BYTES} bytes", size <= WINDOW_MAX_BYTES, size)


def check_guide_and_designs(root, where):
    """The designs and logos in folder root of a package, byte for byte as in
    examples/, and the guide there a page of its own: the title of
    docs/huong-dan.md and each of its pictures inside it."""
    for f in sorted(SHIPPED - {GUIDE}):
        path = os.path.join(root, f)
        expect(f"{where} holds {f}", os.path.isfile(path))
        with open(path, "rb") as got, open(os.path.join(ROOT, f), "rb") as want:
            expect(f"{where}: {f} as in the repository", got.read() == want.read())
    source = open(os.path.join(ROOT, "docs", "huong-dan.md"), encoding="utf-8").read()
    title = re.search(r"^# (.+)$", source, re.M).group(1).strip()
    page = open(os.path.join(root, GUIDE), encoding="utf-8").read()
    expect(f"{where}: {GUIDE} is the guide", f"<title>{title}</title>" in page)
    pictures = re.findall(r'<img[^>]*\ssrc="([^"]*)"', page)
    expect(f"{where}: the guide's {source.count('![')} pictures are inside it",
           len(pictures) == source.count("![") and all(p.startswith("data:image/") for p in pictures),
           [p[:40] for p in pictures])


# --- the .deb -------------------------------------------------------------------


def check_deb(pkg, version, tmp):
    deb = os.path.join(pkg, f"quorvan_{version}_amd64.deb")
    fields = {f: run("dpkg-deb", "-f", deb, f).stdout.strip() for f in ("Package", "Version", "Architecture", "Depends")}
    expect("package name, version and architecture",
           (fields["Package"], fields["Version"], fields["Architecture"]) == ("quorvan", version, "amd64"), fields)
    depends = {d.split()[0] for d in fields["Depends"].split(", ")}
    for lib in ("libc6", "libstdc++6", "libcups2", "libfreetype6", "libfontconfig1", "fonts-liberation2"):
        expect(f"depends on {lib}", lib in depends, fields["Depends"])
    listing = run("dpkg-deb", "-c", deb).stdout
    expect("no unit is enabled by the package (no .wants link)", ".wants" not in listing, listing)
    r = run("dpkg-deb", "-x", deb, tmp)
    expect("dpkg-deb -x", r.returncode == 0, r.stderr)
    for name in ("quorvan-cli", "quorvan-printer"):
        exe = os.path.join(tmp, "usr", "bin", name)
        r = run(exe, "--version")
        expect(f"{name} --version", r.returncode == 0 and r.stdout.strip() == f"{name} {version}", r.stdout + r.stderr)
        r = run(exe, "--help")
        expect(f"{name} --help", r.returncode == 0 and "Usage:" in r.stdout, r.stdout + r.stderr)
        expect(f"{name} stripped", ".symtab" not in run("readelf", "-S", exe).stdout)
        page = os.path.join(tmp, "usr", "share", "man", "man1", name + ".1.gz")
        roff = gzip.decompress(open(page, "rb").read()).decode("utf-8")
        expect(f"man page of {name} names the version", f'"quorvan {version}"' in roff)
        r = run("groff", "-man", "-Tutf8", "-ww", "-z", input=roff)
        expect(f"man page of {name} formats without warnings", r.returncode == 0 and not r.stderr.strip(), r.stderr)
    check_deb_docs(deb, version, tmp)


def check_deb_docs(deb, version, tmp):
    doc = os.path.join(tmp, "usr", "share", "doc", "quorvan")
    changelog = gzip.decompress(open(os.path.join(doc, "changelog.gz"), "rb").read()).decode("utf-8")
    expect("the changelog's latest entry is this version", changelog.startswith(f"quorvan ({version}) "),
           changelog[:80])
    paragraphs = parse_deb822(open(os.path.join(doc, "copyright")).read())
    expect("the copyright file is machine-readable",
           paragraphs and paragraphs[0].get("Format", "").startswith("https://www.debian.org/doc/packaging-manuals"
                                                                     "/copyright-format/1.0"), paragraphs[:1])
    files = {p["Files"]: p for p in paragraphs if "Files" in p}
    expect("Quorvan's files under the MIT (Expat) licence of its authors",
           files.get("*", {}).get("License") == "Expat" and "the Quorvan authors" in files["*"].get("Copyright", ""),
           files.get("*"))
    licence = {p["License"].split("\n")[0]: p["License"] for p in paragraphs if "Files" not in p and "License" in p}
    body = re.sub(r"^ \.?", "", licence.get("Expat", ""), flags=re.M)
    expect("the Expat text is LICENSE's", " ".join(body.split()[1:]) in " ".join(open(LICENSE).read().split()))
    for pattern, holder in DEB_LIBRARIES:
        expect(f"the code compiled in from {pattern}", holder in files.get(pattern, {}).get("Copyright", ""),
               list(files))
    ctrl = os.path.join(tmp, "DEBIAN")
    run("dpkg-deb", "-e", deb, ctrl)
    r = run("md5sum", "-c", "--quiet", os.path.join(ctrl, "md5sums"), cwd=tmp)
    expect("md5sums lists every file with its sum", r.returncode == 0, r.stdout + r.stderr)


def check_lintian(pkg, version):
    deb = os.path.join(pkg, f"quorvan_{version}_amd64.deb")
    r = run("lintian", "--fail-on", "error,warning", "--info", deb, timeout=600)
    tags = [line for line in r.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
    for line in tags:
        print(f"  lintian {line}")
    expect("lintian finds no error and no warning", r.returncode == 0, r.stdout + r.stderr)


def check_sums(pkg):
    path = os.path.join(pkg, "SHA256SUMS")
    listed = [line.split(None, 1)[1].lstrip("*") for line in open(path).read().splitlines()]
    packages = sorted(f for f in os.listdir(pkg) if PACKAGE_NAMES.match(f))
    expect("SHA256SUMS lists every package", sorted(listed) == packages and len(packages) == 3, (listed, packages))
    r = run("sha256sum", "-c", "--strict", "SHA256SUMS", cwd=pkg)
    expect("sha256sum -c SHA256SUMS", r.returncode == 0, r.stdout + r.stderr)


def check_timer(tmp):
    units = os.path.join(tmp, "usr", "lib", "systemd", "user")
    timer = open(os.path.join(units, "quorvan-reupload.timer")).read()
    service = open(os.path.join(units, "quorvan-reupload.service")).read()
    expect("the timer runs daily and catches up a missed run",
           re.search(r"^OnCalendar=\*-\*-\* \d\d:\d\d:\d\d$", timer, re.M) and "Persistent=true" in timer, timer)
    expect("the service uploads with quorvan-cli",
           re.search(r"^ExecStart=/usr/bin/quorvan-cli send --upload --config ", service, re.M), service)
    if shutil.which("systemd-analyze"):
        # Verified as they are, but for the program's path: the package is
        # unpacked here, not installed.
        check = os.path.join(tmp, "verify")
        os.makedirs(check)
        for name, text in (("quorvan-reupload.timer", timer), ("quorvan-reupload.service", service)):
            with open(os.path.join(check, name), "w") as f:
                f.write(text.replace("/usr/bin/quorvan-cli", os.path.join(tmp, "usr", "bin", "quorvan-cli")))
        r = run("systemd-analyze", "verify", "--man=no", os.path.join(check, "quorvan-reupload.timer"),
                os.path.join(check, "quorvan-reupload.service"))
        expect("systemd-analyze verify", r.returncode == 0 and not r.stderr.strip(), r.stdout + r.stderr)


# --- the same bytes twice -----------------------------------------------------------


def source_date_epoch():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return os.environ["SOURCE_DATE_EPOCH"]
    return run("git", "-C", ROOT, "log", "-1", "--format=%ct").stdout.strip()


def copy_tree(target):
    """The files of the work tree as they are (tracked, and new ones not
    ignored), without its builds and its git folder."""
    listed = run("git", "-C", ROOT, "ls-files", "-z", "--cached", "--others", "--exclude-standard").stdout
    for rel in sorted(set(filter(None, listed.split("\0")))):
        src, dst = os.path.join(ROOT, rel), os.path.join(target, rel)
        if os.path.lexists(src):
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copy2(src, dst, follow_symlinks=False)


def deb_differences(first, second, tmp):
    """The members of two .debs that differ, for the message."""
    trees = []
    for n, deb in enumerate((first, second)):
        root = os.path.join(tmp, f"unpacked{n}")
        run("dpkg-deb", "-R", deb, root)
        trees.append({os.path.relpath(os.path.join(d, f), root): open(os.path.join(d, f), "rb").read()
                      for d, _, files in os.walk(root) for f in files})
    names = sorted(set(trees[0]) | set(trees[1]))
    differ = [n for n in names if trees[0].get(n) != trees[1].get(n)]
    return differ or ["the archives only (times, order or modes of their members)"]


def check_reproducible_deb(pkg, version):
    """The .deb's programs compiled again, without ccache, from a copy of the
    tree at another path, and packed: the same bytes as the package."""
    first = os.path.join(pkg, f"quorvan_{version}_amd64.deb")
    with tempfile.TemporaryDirectory(prefix="quorvan-again-") as tmp:
        copy = os.path.join(tmp, "elsewhere", "quorvan")
        copy_tree(copy)
        env = dict(os.environ, CCACHE_DISABLE="1", SOURCE_DATE_EPOCH=source_date_epoch())
        started = time.monotonic()
        r = subprocess.run(["cmake", "--preset", "linux", "-DQUORVAN_TESTS=OFF", "-DQUORVAN_BENCHMARKS=OFF"],
                           cwd=copy, env=env, capture_output=True, text=True, errors="replace")
        expect("the copy configures", r.returncode == 0, r.stdout[-2000:] + r.stderr[-2000:])
        r = subprocess.run(["scripts/package.sh", "--deb-only"], cwd=copy, env=env, capture_output=True, text=True,
                           errors="replace", timeout=3600)
        expect("the copy builds its .deb", r.returncode == 0, r.stdout[-2000:] + r.stderr[-2000:])
        print(f"  second build of the .deb: {time.monotonic() - started:.0f} s")
        second = os.path.join(copy, "build", "package", os.path.basename(first))
        same = open(first, "rb").read() == open(second, "rb").read()
        expect("the .deb built again elsewhere is the same bytes", same,
               "" if same else ", ".join(deb_differences(first, second, tmp)))


# --- the installer under Wine --------------------------------------------------------


def unix_path(win_path):
    return run("winepath", "-u", win_path, env=dict(os.environ, WINEDEBUG="-all")).stdout.strip()


def wine_folder(var):
    r = wine("cmd", "/c", "echo", f"%{var}%")
    return r.stdout.strip()


def reg_has_key(key):
    return wine("reg", "query", key).returncode == 0


def wait_for(what, test, seconds=WAIT_S):
    deadline = time.monotonic() + seconds
    while not test():
        expect(what, time.monotonic() < deadline, f"not within {seconds} s")
        time.sleep(0.5)


def windows_path(unix):
    return run("winepath", "-w", unix, env=dict(os.environ, WINEDEBUG="-all")).stdout.strip()


def check_licence_page(pkg, version):
    """The page after the welcome shows the licence (quorvan-probe presses
    Next and reads the page's texts, then ends the installer)."""
    setup = os.path.join(pkg, f"quorvan-{version}-setup.exe")
    expect(f"{PROBE} is built", os.path.isfile(PROBE), "cmake --build --preset windows --target quorvan-probe")
    r = wine(PROBE, "texts", windows_path(os.path.abspath(setup)), "1")
    expect("the installer's pages can be read", r.returncode == 0, r.stdout + r.stderr)
    licence = " ".join(open(LICENSE).read().split())
    shown = " ".join(r.stdout.split())
    expect("the second page shows the licence", licence in shown, r.stdout)


def check_installer(pkg, version):
    setup = os.path.join(pkg, f"quorvan-{version}-setup.exe")
    v = version_resource(setup)
    expect("installer version", v["ProductVersion"] == version, v)
    local = wine_folder("LOCALAPPDATA")
    appdata = wine_folder("APPDATA")
    folder = unix_path(local + r"\Programs\Quorvan")
    shortcut = unix_path(appdata + r"\Microsoft\Windows\Start Menu\Programs\Quorvan.lnk")
    shutil.rmtree(folder, ignore_errors=True)

    r = wine(setup, "/S")
    expect("silent install", r.returncode == 0, r.stdout + r.stderr)
    for f in ZIP_FILES | SHIPPED | {"uninstall.exe"}:
        expect(f"installed {f}", os.path.isfile(os.path.join(folder, f)), os.listdir(folder))
    check_guide_and_designs(folder, "the installed program")
    expect("no settings file installed beside the program", not os.path.exists(os.path.join(folder, "fendral.json")))
    expect("Start-menu shortcut", os.path.isfile(shortcut))
    expect("uninstall entry", reg_has_key(UNINSTALL_KEY))
    r = wine(os.path.join(folder, "quorvan-cli.exe"), "--version")
    expect("installed quorvan-cli.exe --version", r.stdout.strip() == f"quorvan-cli {version}", r.stdout + r.stderr)

    # The installed window program, closed as a user closes it, saves its
    # settings: in the per-user install folder, inside the user's AppData.
    settings = os.path.join(folder, "fendral.json")
    window = subprocess.Popen([WINE_RUN, os.path.join(folder, "quorvan.exe")], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        def closed():
            if window.poll() is not None:
                return True
            wine("taskkill", "/im", "quorvan.exe", timeout=60)  # WM_CLOSE, as the close box
            return window.poll() is not None
        time.sleep(2)
        wait_for("the window program closes on WM_CLOSE", closed)
    finally:
        if window.poll() is None:
            window.kill()
            window.wait()
    expect("the window saved its settings", os.path.isfile(settings), os.listdir(folder))
    expect("inside the user's AppData", os.path.realpath(settings).startswith(os.path.realpath(unix_path(local))))

    # "Khởi động cùng Windows", as the program's menus set it.
    exe = local + r"\Programs\Quorvan\quorvan.exe"
    r = wine("reg", "add", RUN_KEY, "/v", "Quorvan", "/t", "REG_SZ", "/d", f'"{exe}" --tray', "/f")
    expect("start with Windows set", r.returncode == 0, r.stdout + r.stderr)

    # A design of the user's own, saved beside the ready-made ones.
    own = os.path.join(folder, "examples", "quay-1.json")
    shutil.copy(os.path.join(ROOT, "examples", "phong-kham.json"), own)

    r = wine(os.path.join(folder, "uninstall.exe"), "/S")
    expect("silent uninstall started", r.returncode == 0, r.stdout + r.stderr)
    # The uninstaller runs from a copy of itself and returns at once.
    wait_for("uninstalled", lambda: not os.path.exists(os.path.join(folder, "uninstall.exe")))
    for f in ZIP_FILES | SHIPPED:
        expect(f"{f} removed", not os.path.exists(os.path.join(folder, f)))
    expect("the user's own design in examples is kept", os.path.isfile(own))
    expect("shortcut removed", not os.path.exists(shortcut))
    expect("uninstall entry removed", not reg_has_key(UNINSTALL_KEY))
    expect("start with Windows removed", wine("reg", "query", RUN_KEY, "/v", "Quorvan").returncode != 0)
    expect("the user's settings are kept", os.path.isfile(settings))
    shutil.rmtree(folder, ignore_errors=True)


def project_version():
    text = open(os.path.join(ROOT, "CMakeLists.txt")).read()
    return re.search(r"^project\(quorvan VERSION ([0-9.]+)", text, re.M).group(1)


def main():
    pkg = sys.argv[1]
    version = project_version()
    passed = failed = 0
    with tempfile.TemporaryDirectory() as zip_tmp, tempfile.TemporaryDirectory() as deb_tmp:
        checks = [
            ("zip", lambda: check_zip(pkg, version, zip_tmp)),
            ("Windows programs", lambda: check_windows_programs(version, zip_tmp)),
            ("guide and designs in the zip", lambda: check_guide_and_designs(zip_tmp, "the zip")),
            (".deb", lambda: check_deb(pkg, version, deb_tmp)),
            ("guide and designs in the .deb",
             lambda: check_guide_and_designs(os.path.join(deb_tmp, "usr", "share", "doc", "quorvan"), "the .deb")),
            ("daily timer", lambda: check_timer(deb_tmp)),
            ("lintian", lambda: check_lintian(pkg, version)),
            ("checksums", lambda: check_sums(pkg)),
            ("the same .deb from a second build", lambda: check_reproducible_deb(pkg, version)),
            ("installer's licence page", lambda: check_licence_page(pkg, version)),
            ("installer under Wine", lambda: check_installer(pkg, version)),
        ]
        for name, check in checks:
            try:
                check()
                print(f"ok      {name}")
                passed += 1
            except (Failed, OSError, subprocess.SubprocessError) as e:
                print(f"FAILED  {name}: {e}")
                failed += 1
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
