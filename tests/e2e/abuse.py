#!/usr/bin/env python3
"""quorvan-printer under abuse, on loopback only: what an attacker, a broken
client or a slow printer does to it, each case bounded in count and time and
stopping by itself. Every case ends with the stored state intact.

  memory                 long streams of reverse feeds and text lines, then
                         every connection slot holding an image definition
                         while a slip of the longest paper is written: the
                         peak resident size (VmHWM of /proc/PID/status) stays
                         under the ceiling --help states, and the transcript
                         under its limit
  feed_while_streaming   a client streams zeros without end: an upload goes
                         through, FEED, SYNC and STOP are answered at once
                         and FEED prints tickets
  slow_flood             48 connections each sending a byte every 20 s: an
                         upload still goes through, the slow ones are closed
                         and logged
  read_rate              --read-rate paces the print port, and FEED is
                         answered while it does
  slip_flood             three clients cut slips of the longest paper as
                         fast as they can, a fourth slips of one line: FEED
                         and STOP are answered at once all along, and no
                         client is closed as too slow for the time the
                         printer takes to write their slips
  control_hold           100 idle connections to the control port: FEED is
                         answered at once, and a client silent for a second
                         is closed
  slow_slots             32 clients hold every print slot, and come back
                         when closed: half send 100 bytes a second, half
                         a flood of cuts that the printer takes at its own
                         pace; an upload is applied within a few seconds
                         all the same
  slow_upload            (long) the largest stored images, two of 2 304 rows,
                         uploaded by quorvan-cli to a printer reading 4 000
                         bytes a second; about three minutes

usage: abuse.py PRINTER CLI WORKDIR CASE|all [--long] [--no-ceiling]
                [--answer-limit SECONDS]
  --long           the streams at full size (90 MB of reverse feeds and
                   30 MB of text lines instead of 24 MB and 8 MB, which
                   already hold more than the ceiling without the bounds),
                   and slow_upload
  --no-ceiling     skip the resident-size check (sanitizer builds, whose
                   own bookkeeping is many times the program's memory)
  --answer-limit   seconds FEED, SYNC and STOP may take to answer while the
                   print port is busy (default 1)
exit status: 0 passed, 1 failed.
"""
import itertools
import os
import re
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_e2e  # noqa: E402
from run_e2e import expect, pngfile  # noqa: E402

MiB = 1 << 20


class Options:
    long = False
    ceiling_check = True
    answer_limit = 1.0


OPT = Options()


# --- helpers ------------------------------------------------------------------


def status_kib(pid, field):
    """A field of /proc/PID/status in KiB (VmRSS, VmHWM)."""
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise AssertionError(f"no {field} in /proc/{pid}/status")


def ceiling_mib(printer_exe):
    """The resident ceiling that --help states."""
    help_text = subprocess.run([printer_exe, "--help"], capture_output=True, text=True, timeout=30).stdout
    m = re.search(r"stays under (\d+) MiB", help_text)
    expect("--help states the resident ceiling", m is not None, help_text)
    return int(m.group(1))


def connect(port, timeout=10):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def stream(port, parts, deadline):
    """Sends the parts (byte strings, or (bytes, count) pairs sent count
    times) on one connection and ends it, then waits until the printer has
    read it all: it closes its side at the end of the stream."""
    with connect(port) as s:
        s.settimeout(max(1.0, deadline - time.monotonic()))
        for part in parts:
            block, count = part if isinstance(part, tuple) else (part, 1)
            for _ in range(count):
                expect("the printer takes the stream in time", time.monotonic() < deadline)
                s.sendall(block)
        s.shutdown(socket.SHUT_WR)
        while s.recv(4096):
            pass


def timed(what, fn, limit):
    """Runs fn; fails when it took longer than limit seconds."""
    start = time.monotonic()
    result = fn()
    took = time.monotonic() - start
    print(f"  {what}: {took:.3f} s")
    expect(f"{what} answered within {limit} s", took <= limit, f"{took:.3f} s")
    return result


def sync_until_done(p, limit):
    """SYNC until the printer has read everything (it answers ERR while a
    long stream is still coming in)."""
    deadline = time.monotonic() + limit
    while True:
        run = subprocess.run([p.exe, "sync", "--control", str(p.control)], capture_output=True, text=True,
                             timeout=60)
        if run.stdout.startswith("OK"):
            return
        expect("the printer read everything in time", time.monotonic() < deadline, run.stdout + run.stderr)


def state_text(case):
    return open(os.path.join(case.work, "out", "printer-state.json"), encoding="utf-8").read()


# An upload of the default ticket takes a few seconds (the pauses of its
# steps); held up by other clients it would take far longer, or fail.
UPLOAD_LIMIT = 30


def upload(case, p, **fields):
    case.settings(p.port, **{**dict(brand=0, mode=1, kind=0), **fields})
    case.send("--upload")


def number_of(png):
    """The FEED number in a slip's transcript, or None."""
    head = open(png[:-4] + ".txt", encoding="utf-8").read().partition("\n\n")[0]
    fields = dict(line.split(" ", 1) for line in head.splitlines())
    return fields.get("number")


def press(p):
    """Presses FEED once; the numbers printed (read from the transcripts, so
    that the time it takes is the printer's own)."""
    reply = p.command("feed", "--count", "1").splitlines()[0].split()
    expect("FEED answered OK", reply[:2] == ["OK", "1"], reply)
    return [number_of(png) for png in reply[2:]]


def expect_ticket(p, number, numbers=None):
    got = press(p) if numbers is None else numbers
    expect(f"FEED prints ticket {number}", got == [number], got)


def transcripts(p):
    """Every slip's transcript text, by picture path, once all is read."""
    names = sorted(n for n in os.listdir(p.out) if re.fullmatch(r"phieu-\d+\.txt", n))
    return {os.path.join(p.out, n[:-4] + ".png"): open(os.path.join(p.out, n), encoding="utf-8").read()
            for n in names}


# --- the cases ----------------------------------------------------------------


def memory(case):
    with case.printer() as p:
        upload(case, p)
        before = state_text(case)
        reverse_mb, text_mb = (90, 30) if OPT.long else (24, 8)
        deadline = time.monotonic() + (900 if OPT.long else 240)
        chunk = 1 << 20
        start = time.monotonic()
        stream(p.port, [(b"\x1bK\x00" * (chunk // 3), reverse_mb), (b"A\n" * (chunk // 2), text_mb), b"\x1dV\x00"],
               deadline)
        sync_until_done(p, 120)
        print(f"  {reverse_mb} MB of 1B 4B 00 and {text_mb} MB of 41 0A taken in {time.monotonic() - start:.1f} s")
        streamed = [t for t in transcripts(p).values() if t.splitlines()[2].startswith("cut by connection")]
        expect("the stream cut one slip", len(streamed) == 1, len(streamed))
        print(f"  its transcript: {len(streamed[0])} bytes")
        expect("the transcript stops at its limit", len(streamed[0]) < 2 * MiB and
               "\nnote transcript limit of " in streamed[0], len(streamed[0]))
        expect("the state is intact after the streams", state_text(case) == before)
        hold_every_slot(case, p)
        peak = status_kib(p.proc.pid, "VmHWM") // 1024
        ceiling = ceiling_mib(case.printer_exe)
        print(f"  peak resident size {peak} MiB (ceiling {ceiling} MiB)")
        if OPT.ceiling_check:
            expect("the peak resident size stays under the ceiling", peak < ceiling, f"{peak} MiB")
        expect_ticket(p, "007")
        p.stop()


# Two images of 1023 x 256 units of 8 dots fill the image memory (4 MiB).
IMAGE = b"\xff\x03\x00\x01"
IMAGE_BYTES = 8 * 1023 * 256


def hold_every_slot(case, p):
    """31 connections each hold an image definition one byte short of
    complete while the 32nd prints a slip of the longest paper; then one
    definition completes (the state with 4 MiB of images is saved) and the
    rest are dropped, so the stored images must be that one's."""
    holders = []
    try:
        for _ in range(31):
            s = connect(p.port)
            s.sendall(b"\x1cq\x02" + IMAGE + b"\x00" * IMAGE_BYTES + IMAGE + b"\x00" * (IMAGE_BYTES - 1))
            holders.append(s)
        big_lines = b"\x1d!\x77" + (b"W" * 6 + b"\n") * 200 + b"\x1dV\x00"
        stream(p.port, [big_lines], time.monotonic() + 120)
        sync_until_done(p, 120)
        holders[0].sendall(b"\x00")
        holders[0].close()
        sync_until_done(p, 120)
    finally:
        for s in holders:
            s.close()
    sync_until_done(p, 120)
    log = case.printer_log()
    expect("the longest slip was printed", re.search(r"576x32768 dots", log) is not None)
    expect("one definition was stored", log.count("stored images (8184x2048, 8184x2048)") == 1)


def feed_while_streaming(case):
    with case.printer() as p:
        stop = threading.Event()
        sent = [0]

        def zeros():
            block = b"\x00" * 65536
            deadline = time.monotonic() + 120
            try:
                with connect(p.port) as s:
                    while not stop.is_set() and time.monotonic() < deadline:
                        s.sendall(block)
                        sent[0] += len(block)
            except OSError:
                pass  # the printer stopping ends the stream

        streamer = threading.Thread(target=zeros, daemon=True)
        streamer.start()
        try:
            time.sleep(1)
            timed("upload while the zeros stream", lambda: upload(case, p), UPLOAD_LIMIT)
            before = state_text(case)
            limit = OPT.answer_limit
            for n in range(7, 12):
                expect_ticket(p, f"{n:03}", timed("FEED", lambda: press(p), limit))
            timed("SYNC", lambda: p.command("sync"), limit)
            expect("the stream was still going", streamer.is_alive() and sent[0] > 0)
            print(f"  {sent[0] // MiB} MiB of zeros streamed meanwhile")
            timed("STOP", p.stop, limit + 5)
        finally:
            stop.set()
            streamer.join(10)
        after = state_text(case)
        expect("the state is intact: only the counter moved on",
               after == before.replace('"next": "007"', '"next": "012"'), after)


def upload_while_flooded(case, client, count, limit, then):
    """count threads run client(port, stop) against a printer; 3 s in, an
    upload must be applied within limit seconds and FEED print its ticket;
    then(case) looks at the log while the clients still run; the clients
    stop, then the printer, and the upload is in its state whole."""
    with case.printer() as p:
        stop = threading.Event()
        threads = [threading.Thread(target=client, args=(p.port, stop), daemon=True) for _ in range(count)]
        for t in threads:
            t.start()
        try:
            time.sleep(3)
            timed(f"upload while {count} clients flood", lambda: upload(case, p), limit)
            expect_ticket(p, "007")
            then(case)
        finally:
            stop.set()
            for t in threads:
                t.join(10)
        p.stop()
        state = state_text(case)
        expect("the upload is stored whole", '"model": "pelo"' in state and '"next": "008"' in state, state)


def slow_flood(case):
    def trickle(port, stop):
        # One byte now and one every 20 s, until the printer closes the
        # connection or the case ends.
        try:
            with connect(port, timeout=5) as s:
                while not stop.is_set():
                    s.sendall(b"\x00")
                    if stop.wait(20):
                        return
        except OSError:
            pass

    flood_start = time.monotonic()

    def closed(case):
        time.sleep(max(0.0, flood_start + 24 - time.monotonic()))
        log = case.printer_log()
        expect("idle connections made room", "closed to make room" in log, log[-2000:])
        expect("slow connections were closed and logged", "too slow: " in log, log[-2000:])

    upload_while_flooded(case, trickle, 48, UPLOAD_LIMIT, closed)


def read_rate(case):
    rate = 20000
    with case.printer(["--read-rate", str(rate)]) as p:
        upload(case, p)
        before = state_text(case)
        # Zeros print nothing: the slip shows when the last byte was read.
        data = b"\x00" * 100000 + b"PACED\n\x1dV\x00"
        start = time.monotonic()
        sender = threading.Thread(target=stream, args=(p.port, [data], time.monotonic() + 60), daemon=True)
        sender.start()
        time.sleep(1)
        expect_ticket(p, "007", timed("FEED while the slow read goes on", lambda: press(p), OPT.answer_limit))
        sender.join(60)
        slip = os.path.join(p.out, "phieu-0002.png")
        while not os.path.exists(slip):
            expect("the paced stream is printed", time.monotonic() - start < 60)
            time.sleep(0.05)
        took = time.monotonic() - start
        print(f"  {len(data)} bytes at {rate} bytes a second: {took:.1f} s")
        expect("the print port is read at the pace asked", 0.8 * len(data) / rate <= took <= 3 * len(data) / rate,
               f"{took:.1f} s")
        p.stop()
        expect("the state is intact", state_text(case) == before.replace('"next": "007"', '"next": "008"'))


def hold_open(port, data, stop):
    """Sends data on one connection and keeps it open until stop is set or
    the printer closes it."""
    try:
        with connect(port) as s:
            s.sendall(data)
            stop.wait(120)
    except OSError:
        pass


def slip_flood(case):
    # 1B 33 FF 1B 64 FF 1D 56 00: 255 lines of 255 dots (the paper limit),
    # then a cut; 0A 1B 69: one line, then a cut.
    longest = bytes.fromhex("1B33FF1B64FF1D5600") * 1000
    short = bytes.fromhex("0A1B69") * 300
    with case.printer() as p:
        upload(case, p)
        before = state_text(case)
        stop = threading.Event()
        clients = [threading.Thread(target=hold_open, args=(p.port, data, stop), daemon=True)
                   for data in (longest, longest, longest, short)]
        for t in clients:
            t.start()
        try:
            # Past the 20 s after which a client sending under 64 bytes a
            # second is closed: the short one sent 900 bytes, and is kept
            # waiting by the printer all along.
            end = time.monotonic() + 24
            n = 7
            while time.monotonic() < end:
                time.sleep(2)
                expect_ticket(p, f"{n:03}", timed("FEED", lambda: press(p), OPT.answer_limit))
                n += 1
            log = case.printer_log()
            written = len(re.findall(r"^slip .*: cut by connection", log, re.M))
            print(f"  {written} slips of the clients written meanwhile")
            expect("the clients' slips are written", written >= 20, written)
            expect("no client was closed as too slow", "too slow" not in log, log[-2000:])
            timed("STOP", p.stop, OPT.answer_limit + 10)
        finally:
            stop.set()
            for t in clients:
                t.join(10)
        expect("the state is intact: only the counter moved on",
               state_text(case) == before.replace('"next": "007"', f'"next": "{n:03}"'))


def control_hold(case):
    with case.printer() as p:
        upload(case, p)
        idle = []
        try:
            for _ in range(100):
                idle.append(socket.create_connection(("127.0.0.1", p.control), timeout=5))
            for n in range(7, 10):
                expect_ticket(p, f"{n:03}", timed("FEED", lambda: press(p), OPT.answer_limit))
            with socket.create_connection(("127.0.0.1", p.control), timeout=10) as silent:
                start = time.monotonic()
                closed = silent.recv(64) == b""
                took = time.monotonic() - start
            print(f"  a silent control client closed after {took:.2f} s")
            expect("a silent control client is closed within a second or so", closed and took < 3, took)
        finally:
            for s in idle:
                s.close()
        p.stop()


def slow_slots(case):
    # Half the clients send 10 bytes every 0.1 s; the other half send 1 000
    # cuts of one line at once (3 bytes each), which the printer takes at
    # its own pace. Each comes back on a new connection whenever the printer
    # closes its last one, until the case ends.
    kinds = itertools.cycle(["trickle", "cuts"])
    lock = threading.Lock()

    def client(port, stop):
        with lock:
            kind = next(kinds)
        while not stop.is_set():
            try:
                with connect(port, timeout=5) as s:
                    if kind == "cuts":
                        s.sendall(bytes.fromhex("0A1B69") * 1000)
                        s.settimeout(0.1)
                    while not stop.is_set():
                        if kind == "trickle":
                            s.sendall(b"\x00" * 10)
                            stop.wait(0.1)
                            continue
                        try:
                            if s.recv(1) == b"":
                                break  # closed by the printer
                        except socket.timeout:
                            pass
            except OSError:
                stop.wait(0.1)

    def made_room(case):
        log = case.printer_log()
        expect("the slowest made room", "the slowest while every slot was taken" in log, log[-2000:])

    upload_while_flooded(case, client, 32, SLOW_SLOTS_UPLOAD, made_room)


# The upload alone takes about two seconds, the pauses of its steps.
SLOW_SLOTS_UPLOAD = 10


def slow_upload(case):
    """The largest images a ticket stores, uploaded to a printer that reads
    4 000 bytes a second: the link must give the block the time such a
    printer needs (a fixed 30 s would fail it), and the slip must show the
    images dot for dot."""
    logo = os.path.join(case.work, "tall.png")
    write_checkered_png(logo, 96, 376)
    label = dict(text="SỐ", pt=12, bold=True, top=True, font="Arial", italic=False, align=1)
    with case.printer(["--read-rate", "4000"]) as p:
        # A tall logo above the number, three large lines and a small one
        # with the QR code below it: both parts just under 2 304 rows (the
        # small line's size is found, as font metrics may differ a little).
        for small in (16, 12, 8, 4):
            lines = [dict(text=t, pt=pt, bold=True, top=False, font="Arial", italic=False, align=1)
                     for t, pt in (("A", 200), ("B", 200), ("C", 200), ("E", small))]
            case.settings(p.port, brand=0, mode=0, kind=0, lines=lines, label=label, logo=logo, logoWidth=100,
                          logoAlign=1)
            fits = subprocess.run([case.cli, "blocks", "--config", case.cfg, "--now", run_e2e.NOW, "-o",
                                   os.path.join(case.work, "fit")], capture_output=True, text=True, timeout=120)
            if fits.returncode == 0:
                break
        start = time.monotonic()
        # The definition takes 83 s to be read and is followed by its own
        # pause of as long: more than quorvan-cli's usual time here.
        run = subprocess.run([case.cli, "send", "--config", case.cfg, "--upload", "--now", run_e2e.NOW],
                             capture_output=True, text=True, timeout=600)
        print(f"  upload: {time.monotonic() - start:.0f} s")
        expect("the upload to the slow printer succeeds", run.returncode == 0, run.stdout + run.stderr)
        m = re.search(r"(\d+) bytes; stored images \((\d+)x(\d+), (\d+)x(\d+)\)", case.printer_log())
        expect("the images were stored", m is not None, case.printer_log()[-2000:])
        print(f"  image definition: {m.group(1)} bytes")
        expect("the images are the largest a ticket stores", int(m.group(1)) > 320000, m.group(0))
        slips = p.feed(1)
        prefix, parts = case.blocks()
        run_e2e.expect_images_equal_blocks(slips[0], prefix, parts)
        p.stop()


def write_checkered_png(path, w, h):
    """A grey PNG checkered in 3-pixel squares: many dots once dithered."""
    rows = [bytes(((x // 3 + y // 3) % 2) * 255 for x in range(w)) for y in range(h)]
    with open(path, "wb") as f:
        f.write(pngfile.png(w, h, 8, 0, rows))


CASES = {
    "memory": memory,
    "feed_while_streaming": feed_while_streaming,
    "slow_flood": slow_flood,
    "read_rate": read_rate,
    "slip_flood": slip_flood,
    "control_hold": control_hold,
    "slow_slots": slow_slots,
    "slow_upload": slow_upload,
}
LONG_ONLY = {"slow_upload"}


def main():
    args = sys.argv[1:]
    OPT.long = "--long" in args
    OPT.ceiling_check = "--no-ceiling" not in args
    if "--answer-limit" in args:
        OPT.answer_limit = float(args[args.index("--answer-limit") + 1])
    positional = [a for i, a in enumerate(args) if not a.startswith("--") and
                  (i == 0 or args[i - 1] != "--answer-limit")]
    if len(positional) != 4 or (positional[3] != "all" and positional[3] not in CASES):
        print(__doc__)
        return 2
    printer_exe, cli, work, name = positional
    names = [n for n in CASES if OPT.long or n not in LONG_ONLY] if name == "all" else [name]
    failed = 0
    for n in names:
        case_work = os.path.join(work, n) if name == "all" else work
        run_e2e.shutil.rmtree(case_work, ignore_errors=True)
        os.makedirs(case_work)
        print(f"== {n}")
        try:
            CASES[n](run_e2e.Case(printer_exe, cli, case_work))
            print(f"passed {n}")
        except (AssertionError, OSError, subprocess.SubprocessError) as e:
            failed += 1
            print(f"FAILED {n}: {e}")
            log = os.path.join(case_work, "printer.log")
            if os.path.exists(log):
                print("--- printer.log (end)\n" + open(log, encoding="utf-8").read()[-4000:])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
