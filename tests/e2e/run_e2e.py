#!/usr/bin/env python3
"""One end-to-end case through the virtual printer, over real sockets on
loopback: quorvan-printer is started on free ports, quorvan-cli sends a job
exactly as the window does (settings file, `send`), FEED is pressed through
the printer's control port, and the slips it printed (PNG and transcript)
are checked: the numbers, the operator's lines read back in the encoding
chosen, the date, and the stored head and foot images dot for dot against
`quorvan-cli blocks`.

usage: run_e2e.py PRINTER CLI WORKDIR CASE
exit status: 0 passed, 1 failed, 77 skipped (a job the build does not
support yet, reported by quorvan-cli as "chưa hỗ trợ").
"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
import pngfile  # noqa: E402

NOW = "2025-03-05T09:07"
DATE = "05/03/2025"
SKIP = 77
DEFAULT_CONTROL = 9101  # quorvan-printer's control port when --control is not given
QR_TEXT = "https://example.com/xep-hang?q=1"

# The operator's lines: every kind of Vietnamese letter the tables hold.
LINES = [
    dict(text="PHÒNG KHÁM HÒA BÌNH", pt=16, bold=True, top=True),
    dict(text="Số 5 Nguyễn Trãi, Quận Ứng Hòa", pt=10, bold=False, top=True),
    dict(text="Quý khách vui lòng chờ đến lượt", pt=11, bold=False, top=False),
    dict(text="Xin cảm ơn, hẹn gặp lại ạ!", pt=12, bold=True, top=False),
]
LABEL = dict(text="SỐ THỨ TỰ CỦA BẠN", pt=11, bold=True, top=True)
TEXT2 = "Mời quý khách ngồi chờ"
SIRA_SAMPLE_CP1258 = "Số thứ tự của bạn – ăâđêôơư ẮẶẾỆỐỘỚỢỨỰ"
SIRA_SAMPLE_PLAIN = "So thu tu cua ban - aadeoou AAEEOOOOUU"


class Skip(Exception):
    pass


def plain(s):
    """Vietnamese without diacritics, as the unaccented encoding writes it."""
    s = s.replace("Đ", "D").replace("đ", "d")
    return "".join(c for c in unicodedata.normalize("NFD", s) if unicodedata.category(c) != "Mn")


def shown(s, kind):
    """The text as the printer shows it when it was encoded with kind."""
    return plain(s) if kind == 2 else s


# --- the printer process --------------------------------------------------


class Printer:
    """A quorvan-printer on loopback. Its control port is a free one, or,
    with own_control False, the default one, which its commands then reach
    without --control."""

    def __init__(self, exe, work, extra=(), own_control=True):
        self.exe = exe
        self.work = work
        self.out = os.path.join(work, "out")
        self.ports = os.path.join(work, "ports")
        self.own_control = own_control
        if os.path.exists(self.ports):
            os.remove(self.ports)
        self.log = open(os.path.join(work, "printer.log"), "a", encoding="utf-8")
        control = ["--control", "0"] if own_control else []
        self.proc = subprocess.Popen(
            [exe, "--listen", "127.0.0.1:0", *control, "--out", self.out, "--port-file", self.ports, *extra],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.ports):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.kill()
                raise AssertionError("the printer did not start; see printer.log")
            time.sleep(0.05)
        ports = dict(line.split() for line in open(self.ports).read().splitlines())
        self.port, self.control = int(ports["print"]), int(ports["control"])

    def command(self, *args):
        control = ["--control", str(self.control)] if self.own_control else []
        run = subprocess.run([self.exe, *args, *control], capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            raise AssertionError(f"quorvan-printer {' '.join(args)}: {run.stdout}{run.stderr}")
        return run.stdout

    def feed(self, count):
        """Presses FEED; the slips written, as transcript dictionaries. The
        reply's first line is "OK count" and the slips; the lines after it
        say why presses printed no ticket."""
        reply = self.command("feed", "--count", str(count)).splitlines()[0].split()
        assert reply[:2] == ["OK", str(count)], reply
        return [read_slip(p) for p in reply[2:]]

    def slips(self):
        """Every slip in the output folder, after the printer has read all."""
        self.command("sync")
        names = sorted(n for n in os.listdir(self.out) if re.fullmatch(r"phieu-\d+\.png", n))
        return [read_slip(os.path.join(self.out, n)) for n in names]

    def stop(self):
        self.command("stop")
        if self.proc.wait(timeout=30) != 0:
            raise AssertionError("the printer did not stop cleanly")
        self.log.close()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    # "with case.printer() as p:" kills the printer whatever the case does;
    # a case that ends well calls p.stop() first, which checks a clean exit.
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()


# --- slips ------------------------------------------------------------------


def read_png(path):
    """Rows of booleans (True = black) of an 8-bit grey or RGB PNG."""
    w, _, bpp, rows = pngfile.read(path)
    assert bpp in (1, 3), (path, bpp)
    return [[row[x * bpp] < 128 for x in range(w)] for row in rows]


def read_slip(png):
    """A slip: its picture rows, header fields and transcript entries."""
    text = open(png[:-4] + ".txt", encoding="utf-8").read()
    head, _, body = text.partition("\n\n")
    fields = dict(line.split(" ", 1) for line in head.splitlines())
    entries = [e for e in body.splitlines() if not e.startswith("--- ")]
    return dict(png=png, rows=read_png(png), number=fields.get("number"), entries=entries, text=text)


def texts(slip):
    return [e.split(" | ", 1)[1] for e in slip["entries"] if e.startswith("text ")]


def images(slip):
    """{n: (x, y, w, h)} of the stored images printed on the slip."""
    found = {}
    for e in slip["entries"]:
        m = re.fullmatch(r"image (\d+) (\d+)x(\d+) at (\d+),(\d+)", e)
        if m:
            n, w, h, x, y = map(int, m.groups())
            found[n] = (x, y, w, h)
    return found


def expect(what, ok, detail=""):
    if not ok:
        raise AssertionError(f"{what}{': ' + str(detail) if detail != '' else ''}")


def expect_in_order(slip, wanted):
    """The wanted lines stand among the slip's text lines, in this order."""
    got = texts(slip)
    i = 0
    for line in got:
        if i < len(wanted) and line == wanted[i]:
            i += 1
    expect("text lines of " + os.path.basename(slip["png"]), i == len(wanted),
           "\n  missing " + repr(wanted[i] if i < len(wanted) else None) + "\n  lines " + repr(got))


def expect_numbers(slips, first):
    """FEED tickets numbered first, then the next number with as many digits."""
    second = str(int(first) + 1).zfill(len(first))
    got = [s["number"] for s in slips]
    expect("ticket numbers", got == [first, second], f"got {got}, want {[first, second]}")
    for s, n in zip(slips, (first, second)):
        expect("the number printed on " + os.path.basename(s["png"]), n in texts(s), texts(s))


def expect_images_equal_blocks(slip, prefix, parts):
    """The stored images on the slip equal the blocks rasters dot for dot;
    the rows FS q added to fill the last band of 8 are white."""
    placed = images(slip)
    for n, part in enumerate(parts, 1):
        want = read_png(f"{prefix}-{part}.png")
        expect(f"image {n} ({part}) printed", n in placed, slip["entries"])
        x, y, w, h = placed[n]
        expect(f"image {n} size", w == len(want[0]) and h == (len(want) + 7) // 8 * 8, (w, h, len(want[0]), len(want)))
        rows = slip["rows"]
        for r in range(h):
            got = rows[y + r][x:x + w]
            ref = want[r] if r < len(want) else [False] * w
            if got != ref:
                col = next(i for i in range(w) if got[i] != ref[i])
                raise AssertionError(f"image {n} ({part}) differs from the blocks raster at dot ({col}, {r})")


def qr_on(slip):
    """The QR code read off the slip by zbarimg, or None without zbarimg."""
    if not shutil.which("zbarimg"):
        return None
    run = subprocess.run(["zbarimg", "--raw", "-q", slip["png"]], capture_output=True, text=True)
    return run.stdout.strip()


# --- the jobs -------------------------------------------------------------


class Case:
    def __init__(self, printer_exe, cli, work):
        self.printer_exe, self.cli, self.work = printer_exe, cli, work
        self.cfg = os.path.join(work, "fendral.json")

    def settings(self, port, **fields):
        s = dict(connType="tcp", host="127.0.0.1", port=port, paper=576, modelSet=True, dateMode=1,
                 start="007", qr=QR_TEXT, qrPos=1, sep=True, numMethod=0, numW=3, numH=3,
                 lines=[dict(l, font="Arial", italic=False, align=1) for l in LINES],
                 label=dict(LABEL, font="Arial", italic=False, align=1), text2=TEXT2, copies=1, version=4)
        s.update(fields)
        with open(self.cfg, "w", encoding="utf-8") as f:
            json.dump(s, f, ensure_ascii=False)

    def send(self, job):
        run = subprocess.run([self.cli, "send", "--config", self.cfg, job, "--now", NOW], capture_output=True,
                             text=True, timeout=120)
        if run.returncode != 0 and "chưa hỗ trợ" in run.stderr:
            raise Skip(run.stderr.strip())
        expect(f"quorvan-cli send {job}", run.returncode == 0, run.stderr)

    def blocks(self):
        prefix = os.path.join(self.work, "blocks")
        run = subprocess.run([self.cli, "blocks", "--config", self.cfg, "--now", NOW, "-o", prefix],
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0 and ("not available" in run.stderr or "chưa hỗ trợ" in run.stderr):
            raise Skip("quorvan-cli blocks: " + run.stderr.strip())
        expect("quorvan-cli blocks", run.returncode == 0, run.stderr)
        return prefix, [l.split()[0] for l in run.stdout.splitlines() if not l.endswith(" empty")]

    def printer(self, extra=(), own_control=True):
        return Printer(self.printer_exe, self.work, extra, own_control)

    def printer_log(self):
        """What the case's printers have written to their console so far."""
        return open(os.path.join(self.work, "printer.log"), encoding="utf-8").read()


def pelo_text_lines(kind, number):
    top = [shown(l["text"], kind) for l in LINES if l["top"]]
    bottom = [shown(l["text"], kind) for l in LINES if not l["top"]]
    return top + [shown(LABEL["text"], kind), number, shown("Ngày " + DATE, kind)] + bottom


def upload_and_feed(case, p, **fields):
    case.settings(p.port, **fields)
    case.send("--upload")
    return p.feed(2)


def pelo_text(kind):
    def run(case):
        with case.printer() as p:
            slips = upload_and_feed(case, p, brand=0, mode=1, kind=kind)
            expect_numbers(slips, "007")
            for s in slips:
                expect_in_order(s, pelo_text_lines(kind, s["number"]))
            expect("the number in its size", "text centre 3x3 bold | 008" in slips[1]["entries"], slips[1]["entries"])
            qr = qr_on(slips[1])
            expect("the QR code", qr in (None, QR_TEXT), qr)
            p.stop()
    return run


def pelo_image(kind):
    def run(case):
        with case.printer() as p:
            slips = upload_and_feed(case, p, brand=0, mode=0, kind=kind)
            expect_numbers(slips, "007")
            prefix, parts = case.blocks()
            expect("head and foot stored", parts == ["head", "foot"], parts)
            for s in slips:
                expect("only the number is printer text", texts(s) == [s["number"]], texts(s))
                expect_images_equal_blocks(s, prefix, parts)
            qr = qr_on(slips[1])
            expect("the QR code", qr in (None, QR_TEXT), qr)
            p.stop()
    return run


def sira(kind):
    def run(case):
        with case.printer() as p:
            slips = upload_and_feed(case, p, brand=1, kind=kind, start="41")
            expect_numbers(slips, "041")
            # Model Sira has no UTF-8 table: kind 1 is written as code page 1258.
            for s in slips:
                expect("Model Sira ticket", texts(s) == [shown(TEXT2, kind), s["number"], DATE], texts(s))
            p.stop()
    return run


def tuvo(kind):
    def run(case):
        with case.printer() as p:
            # The QR code makes the stored images, and the upload's wait, long:
            # one encoding carries it.
            slips = upload_and_feed(case, p, brand=2, mode=1, kind=kind, start="41", qr=QR_TEXT if kind == 0 else "")
            expect_numbers(slips, "041")
            prefix, parts = case.blocks()
            expect("head and foot stored", parts == ["head", "foot"], parts)
            for s in slips:
                expect("number and the printer's own date", texts(s) == [s["number"], DATE], texts(s))
                expect_images_equal_blocks(s, prefix, parts)
            p.stop()
    return run


def test_print(brand, mode):
    """The one-ticket test prints at once, with the start number, and does
    not switch numbering mode on."""
    def run(case):
        with case.printer() as p:
            case.settings(p.port, brand=brand, mode=mode, kind=0, qr="" if brand == 2 else QR_TEXT)
            case.send("--test")
            slips = p.slips()
            expect("one slip printed at once", len(slips) == 1, [s["png"] for s in slips])
            s = slips[0]
            expect("no FEED number", s["number"] is None)
            if brand == 1:
                expect("Model Sira test ticket", texts(s) == [TEXT2, "007", DATE], texts(s))
            elif brand == 0 and mode == 1:
                expect_in_order(s, pelo_text_lines(0, "007"))
            else:
                prefix, parts = case.blocks()
                expect_images_equal_blocks(s, prefix, parts)
                expect("start number", "007" in texts(s), texts(s))
            if brand == 0 and mode == 0:
                expect("the hint of the image test ticket",
                       "(In thu: neu khong thay chu/logo o tren, may in" in texts(s), texts(s))
            expect("numbering mode stays off", p.feed(1) == [])
            p.stop()
    return run


def kind_test_pelo(case):
    with case.printer() as p:
        case.settings(p.port, brand=0, mode=0, kind=1)
        case.send("--kind-test")
        slips = p.slips()
        expect("three sections", len(slips) == 3, [s["png"] for s in slips])
        for s, (label, kind) in zip(slips, [("KIEU 3: KHONG DAU", 2), ("KIEU 1: CP1258", 0), ("KIEU 2: UTF-8", 1)]):
            expect_in_order(s, [f"=== {label} ==="] + pelo_text_lines(kind, "007"))
            expect("no stored image in the encoding test", images(s) == {}, s["entries"])
        p.stop()


def kind_test_sira(case):
    with case.printer() as p:
        case.settings(p.port, brand=1, kind=2)
        case.send("--kind-test")
        slips = p.slips()
        expect("one slip", len(slips) == 1, [s["png"] for s in slips])
        expect("both encodings of the sample", texts(slips[0]) == [
            "=== KIEU 1: CP1258 ===", SIRA_SAMPLE_CP1258, "=== KIEU 3: KHONG DAU ===", SIRA_SAMPLE_PLAIN],
            texts(slips[0]))
        p.stop()


def queue_off(brand):
    """Numbering switched off: FEED prints no ticket and its answer says why,
    as it does before any programme."""
    def run(case):
        with case.printer() as p:
            reply = p.command("feed")
            expect("FEED before any programme says so",
                   reply == "OK 1\nFEED: the printer is not programmed - paper fed\n", reply)
            case.settings(p.port, brand=brand, mode=1, kind=2, qr="")
            case.send("--upload")
            expect("numbering on after the upload", len(p.feed(1)) == 1)
            case.send("--queue-off")
            reply = p.command("feed", "--count", "2")
            expect("no ticket once numbering is off, and FEED says why",
                   reply == "OK 2\nFEED: numbering mode is off - paper fed (2 presses)\n", reply)
            p.stop()
            log = case.printer_log()
            expect("the log tells", "numbering mode off" in log and "FEED: numbering mode is off - paper fed" in log,
                   log)
    return run


def restart(brand, mode):
    """A printer restarted right after the upload numbers from the start, and
    restarted again after a ticket numbers on: all of it from its state file.
    Its slip names continue too."""
    def run(case):
        slips = []
        with case.printer() as p:
            case.settings(p.port, brand=brand, mode=mode, kind=0, qr="" if brand == 2 else QR_TEXT)
            case.send("--upload")
            p.stop()
        for _ in range(2):
            with case.printer() as p:
                slips += p.feed(1)
                p.stop()
        expect_numbers(slips, "007")
        expect("slip names continue", [os.path.basename(s["png"]) for s in slips] == ["phieu-0001.png",
                                                                                       "phieu-0002.png"])
        if mode == 0 or brand == 2:
            prefix, parts = case.blocks()
            for s in slips:
                expect_images_equal_blocks(s, prefix, parts)
        log = case.printer_log()
        expect("the state is read back", log.count("state: ") == 3 and "numbering on" in log, log)
    return run


def auto_feed(case):
    with case.printer(["--auto-feed", "2"]) as p:
        case.settings(p.port, brand=0, mode=1, kind=1)
        case.send("--upload")
        expect_numbers(p.slips(), "007")
        p.stop()


def damaged_state(case):
    """A state file the printer cannot read is kept beside it as .damaged, a
    second one as .damaged.1 (the first copy stays), and the printer starts
    empty; when no copy name is free, the printer stops rather than
    overwrite the file."""
    out = os.path.join(case.work, "out")
    state = os.path.join(out, "printer-state.json")
    os.makedirs(out)
    for n, text in enumerate(["{not json", "{not json either"], 1):
        with open(state, "w") as f:
            f.write(text)
        with case.printer() as p:
            p.stop()
        kept = state + ".damaged" + ("" if n == 1 else f".{n - 1}")
        expect(f"damaged file {n} is kept", open(kept).read() == text)
        log = case.printer_log()
        expect("it says so", "kept as " + kept + "," in log, log)
    expect("the first copy stays", open(state + ".damaged").read() == "{not json")

    with open(state, "w") as f:
        f.write("{damaged a third time")
    for n in range(2, 100):
        os.makedirs(os.path.join(f"{state}.damaged.{n}", "in-the-way"))
    run = subprocess.run([case.printer_exe, "--listen", "127.0.0.1:0", "--control", "0", "--out", out],
                         capture_output=True, text=True, timeout=60)
    expect("the printer stops", run.returncode == 1 and "cannot be kept" in run.stderr, run.stderr)
    expect("the damaged file is left as it was", open(state).read() == "{damaged a third time")


def output_paths(case):
    """A state folder that cannot be written stops the printer at start, not
    at the first upload; a slip that cannot be written is an error in FEED's
    answer, leaves no file and does not use up its number."""
    blocker = os.path.join(case.work, "a-file")
    with open(blocker, "w") as f:
        f.write("not a folder")
    run = subprocess.run([case.printer_exe, "--listen", "127.0.0.1:0", "--control", "0", "--out",
                          os.path.join(case.work, "slips"), "--state", os.path.join(blocker, "state.json")],
                         capture_output=True, text=True, timeout=60)
    expect("the printer refuses to start", run.returncode == 1 and "cannot write the state file" in run.stderr,
           run.stderr)

    state = os.path.join(case.work, "state.json")
    with case.printer(["--state", state]) as p:
        case.settings(p.port, brand=0, mode=1, kind=0)
        case.send("--upload")
        os.rename(p.out, p.out + ".away")
        with open(p.out, "w") as f:
            f.write("the slip folder is gone")
        run = subprocess.run([p.exe, "feed", "--count", "5", "--control", str(p.control)], capture_output=True,
                             text=True, timeout=60)
        expect("FEED answers with the error", run.returncode == 1 and run.stdout.startswith("ERR press 1 of 5: ") and
               "phieu-0001.png" in run.stdout, run.stdout)
        expect("the number is not used up", '"next": "007"' in open(state).read())
        os.remove(p.out)
        os.rename(p.out + ".away", p.out)
        expect("no partial file is left", os.listdir(p.out) == [], os.listdir(p.out))
        slips = p.feed(1)
        expect("the next FEED prints that number", [s["number"] for s in slips] == ["007"])
        p.stop()


def default_control_port(case):
    """feed, sync and stop without --control reach a printer started
    without it: both sides use the default control port 9101. Skipped when
    something else on this machine holds that port."""
    probe = socket.socket()
    probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # as the printer binds: past TIME_WAIT
    try:
        probe.bind(("127.0.0.1", DEFAULT_CONTROL))
    except OSError as e:
        raise Skip(f"127.0.0.1:{DEFAULT_CONTROL} is in use ({e})")
    finally:
        probe.close()
    with case.printer(own_control=False) as p:
        expect("it listens for FEED on the default port", p.control == DEFAULT_CONTROL, p.control)
        slips = upload_and_feed(case, p, brand=0, mode=1, kind=0)
        expect_numbers(slips, "007")
        expect("sync answers", len(p.slips()) == 2)
        p.stop()


def state_in_use(case):
    """A second printer on the state file of a running one does not start,
    under whatever name it is given the file, and says which file; the first
    prints on, and once it stopped the next printer takes the file over."""
    with case.printer() as p:
        state = os.path.join(p.out, "printer-state.json")
        link = os.path.join(case.work, "link.json")
        os.symlink(state, link)
        other = os.path.join(case.work, "other")
        for spelling, extra in ((state, ["--out", p.out]), (state, ["--out", other, "--state", state]),
                                (link, ["--out", other, "--state", link])):
            run = subprocess.run([p.exe, "--listen", "127.0.0.1:0", "--control", "0", *extra], capture_output=True,
                                 text=True, timeout=60)
            expect("the second printer does not start, naming the file",
                   run.returncode == 1 and f"the state file {spelling} is in use by another quorvan-printer"
                   in run.stderr, run.stderr)
        expect_numbers(upload_and_feed(case, p, brand=0, mode=1, kind=0), "007")
        p.stop()
    with case.printer() as p:
        expect("the next printer takes the state over", [s["number"] for s in p.feed(1)] == ["009"])
        p.stop()


def full_output(case):
    """feed, sync, --version and --help exit 1, saying so, when standard
    output is full (what FEED did is done all the same); a printer whose log
    cannot be written prints on, and its exit status says so at the end."""
    with open("/dev/full", "w") as full:
        with case.printer() as p:
            case.settings(p.port, brand=0, mode=1, kind=0)
            case.send("--upload")
            control = ["--control", str(p.control)]
            for args in (["feed", *control], ["sync", *control], ["--version"], ["--help"]):
                run = subprocess.run([p.exe, *args], stdout=full, stderr=subprocess.PIPE, text=True, timeout=60)
                expect(f"quorvan-printer {args[0]} fails on a full standard output",
                       run.returncode == 1 and "cannot write to standard output" in run.stderr, run.stderr)
            expect("the FEED that could not say so printed its ticket", [s["number"] for s in p.feed(1)] == ["008"])
            p.stop()
        ports = os.path.join(case.work, "ports-full")
        proc = subprocess.Popen([case.printer_exe, "--listen", "127.0.0.1:0", "--control", "0", "--out",
                                 os.path.join(case.work, "out-full"), "--port-file", ports], stdout=full,
                                stderr=subprocess.PIPE, text=True)
        try:
            deadline = time.monotonic() + 20
            while not os.path.exists(ports):
                expect("the printer starts with its log full", proc.poll() is None and time.monotonic() < deadline)
                time.sleep(0.05)
            control = dict(line.split() for line in open(ports).read().splitlines())["control"]
            subprocess.run([case.printer_exe, "feed", "--control", control], capture_output=True, timeout=60)
            subprocess.run([case.printer_exe, "stop", "--control", control], capture_output=True, timeout=60)
            err = proc.communicate(timeout=30)[1]
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        expect("the printer ends with status 1", proc.returncode == 1, proc.returncode)
        expect("it says once that its log is lost, and at the end that it is incomplete",
               err.count("cannot write the log to standard output") == 1 and "log on standard output is incomplete"
               in err, err)
        expect("it printed all the same", os.path.exists(os.path.join(case.work, "out-full", "phieu-0001.png")))


CASES = {
    **{f"pelo_text_kind{k}": pelo_text(k) for k in (0, 1, 2)},
    **{f"pelo_image_kind{k}": pelo_image(k) for k in (0, 1, 2)},
    **{f"sira_kind{k}": sira(k) for k in (0, 1, 2)},
    **{f"tuvo_kind{k}": tuvo(k) for k in (0, 1, 2)},
    "test_print_pelo_text": test_print(0, 1),
    "test_print_pelo_image": test_print(0, 0),
    "test_print_sira": test_print(1, 1),
    "test_print_tuvo": test_print(2, 1),
    "kind_test_pelo": kind_test_pelo,
    "kind_test_sira": kind_test_sira,
    "queue_off_pelo": queue_off(0),
    "queue_off_tuvo": queue_off(2),
    "restart_pelo_text": restart(0, 1),
    "restart_tuvo": restart(2, 1),
    "auto_feed": auto_feed,
    "damaged_state": damaged_state,
    "output_paths": output_paths,
    "default_control_port": default_control_port,
    "state_in_use": state_in_use,
    "full_output": full_output,
}


def main():
    printer_exe, cli, work, name = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        CASES[name](Case(printer_exe, cli, work))
    except Skip as e:
        print(f"skipped: {e}")
        return SKIP
    except AssertionError as e:
        print(f"FAILED {name}: {e}")
        log = os.path.join(work, "printer.log")
        if os.path.exists(log):
            print("--- printer.log\n" + open(log, encoding="utf-8").read())
        return 1
    print(f"passed {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
