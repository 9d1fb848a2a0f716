"""Stand-in network printers on 127.0.0.1 that keep every byte they receive.

LpdPrinter speaks the receiving side of LPD (RFC 1179, "receive a printer
job"), enough for CUPS's lpd backend; SocketPrinter takes raw AppSocket jobs
(CUPS's socket backend). Each job is recorded as a Job whose data is exactly
what a printer on that port would print.

Run as a program it serves until killed and writes each job's data file
into a directory:  printers.py lpd|socket OUTDIR   (prints the port first).
"""

import os
import socketserver
import sys
import threading
import time


class Job:
    def __init__(self, queue, control=b"", data=b""):
        self.queue = queue        # LPD queue name; "" for a socket job
        self.control = control    # LPD control file
        self.data = data          # the data file: what the printer prints


class _Printer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, handler):
        super().__init__(("127.0.0.1", 0), handler)
        self.jobs = []
        self.errors = []
        self._changed = threading.Condition()
        threading.Thread(target=self.serve_forever, daemon=True).start()

    @property
    def port(self):
        return self.server_address[1]

    def record(self, job):
        with self._changed:
            self.jobs.append(job)
            self._changed.notify_all()

    def record_error(self, message):
        with self._changed:
            self.errors.append(message)
            self._changed.notify_all()

    def wait_for_jobs(self, count, timeout):
        """The first count jobs received, waiting up to timeout seconds; fewer on time-out."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while len(self.jobs) < count and not self.errors:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                self._changed.wait(left)
            if self.errors:
                raise AssertionError("printer protocol error: " + "; ".join(self.errors))
            return list(self.jobs[:count])

    def stop(self):
        self.shutdown()
        self.server_close()


class _LpdHandler(socketserver.StreamRequestHandler):
    def _line(self):
        line = self.rfile.readline()
        if not line.endswith(b"\n"):
            raise EOFError
        return line[:-1]

    def _ack(self):
        self.wfile.write(b"\0")
        self.wfile.flush()

    def handle(self):
        try:
            command = self._line()
            if command[:1] != b"\x02":
                # Only "receive a printer job" is served; a refusal is a non-zero byte.
                self.wfile.write(b"\x01")
                self.server.record_error("unexpected LPD command %r" % command[:1])
                return
            job = Job(command[1:].decode("latin-1"))
            self._ack()
            files = []
            while True:
                try:
                    subcommand = self._line()
                except EOFError:
                    break
                kind = subcommand[:1]
                if kind == b"\x01":      # abort job
                    files = []
                    self._ack()
                    continue
                if kind not in (b"\x02", b"\x03"):
                    self.wfile.write(b"\x01")
                    self.server.record_error("unexpected LPD subcommand %r" % subcommand)
                    return
                count, _, _name = subcommand[1:].partition(b" ")
                size = int(count)
                self._ack()
                content = self.rfile.read(size)
                if len(content) != size or self.rfile.read(1) != b"\0":
                    self.server.record_error("LPD file cut short")
                    return
                self._ack()
                files.append((kind, content))
            job.control = b"".join(c for k, c in files if k == b"\x02")
            job.data = b"".join(c for k, c in files if k == b"\x03")
            if files:
                self.server.record(job)
        except (EOFError, ValueError, ConnectionError) as error:
            self.server.record_error("LPD connection: %r" % error)


class _SocketHandler(socketserver.StreamRequestHandler):
    def handle(self):
        # The backend closes its side when the job is sent; everything up to then is the job.
        self.server.record(Job("", data=self.rfile.read()))


class LpdPrinter(_Printer):
    def __init__(self):
        super().__init__(_LpdHandler)

    def uri(self, queue):
        # snmp=false: the backend would otherwise wait seconds on an SNMP query.
        return "lpd://127.0.0.1:%d/%s?snmp=false" % (self.port, queue)


class SocketPrinter(_Printer):
    def __init__(self):
        super().__init__(_SocketHandler)

    def uri(self):
        return "socket://127.0.0.1:%d/?snmp=false" % self.port


def main(argv):
    if len(argv) != 3 or argv[1] not in ("lpd", "socket"):
        print("usage: printers.py lpd|socket OUTDIR", file=sys.stderr)
        return 2
    outdir = argv[2]
    os.makedirs(outdir, exist_ok=True)
    printer = LpdPrinter() if argv[1] == "lpd" else SocketPrinter()
    print(printer.port, flush=True)
    written = 0
    while True:
        jobs = printer.wait_for_jobs(written + 1, 3600)
        for job in jobs[written:]:
            written += 1
            name = os.path.join(outdir, "job-%d%s.prn" % (written, "-" + job.queue if job.queue else ""))
            with open(name + ".part", "wb") as out:
                out.write(job.data)
            os.rename(name + ".part", name)
            print(name, flush=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
