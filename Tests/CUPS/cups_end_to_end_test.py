"""deptfilter inside a real CUPS scheduler, from `lp` to the bytes a printer gets.

A private cupsd (scripts/cups-server) prints to stand-in LPD and AppSocket
printers (printers.py) that keep what they receive. The filter and the PPDs
are those of the build's install rules, installed into a staging directory.

What deptfilter should make of a job is learnt by running the installed filter
directly on the document CUPS hands it: every model has a second queue whose
PPD names a capturing filter in deptfilter's place, so that queue's printer
receives pstops' output for the job, and the capturing filter records the
arguments cupsd gave it. pstops writes the same bytes for the same document,
title, user and options, so the real queue's printer must receive exactly what
deptfilter writes for that input and those arguments.

Runs as root in its own mount and pid namespaces with a private /tmp (see
Tests/private-tmp --pid): the side file /tmp/destination.tmp is a fixed path shared
with the real system.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import printers  # noqa: E402

SOURCE_DIR = os.environ["OXA_SOURCE_DIR"]
BUILD_DIR = os.environ["OXA_BUILD_DIR"]
CMAKE = os.environ.get("OXA_CMAKE", "cmake")
FILTER_DIR = os.environ.get("OXA_CUPS_FILTER_DIR", "/usr/lib/cups/filter")
PDEHOST = os.path.join(BUILD_DIR, "PrintDialogHost", "pdehost")
PDEHOST_PRELOAD = os.environ.get("OXA_PDEHOST_PRELOAD", "libnss_wrapper.so")

SIDE_FILE = "/tmp/destination.tmp"
MODELS = ["4810", "4820", "4830", "4840", "4850", "4860"]
UEL = b"\x1b%-12345X"
PRINT_TIMEOUT = 15
# A filter's failure stops the job; a backend's aborts it (ErrorPolicy abort-job).
FAILED_STATES = ("processing-stopped", "aborted", "canceled")

# The job options the print dialog writes for a printer of this kit: every
# key the filter reads, with the values of a dialog left at its defaults.
DIALOG_DEFAULTS = {
    "com.apple.print.PrintSettings.OxaQuorvellaIsTCPIPPrinter": "1",
    "com.apple.print.PrintSettings.OxaQuorvellaLayout..n.": "1",
    "com.apple.print.PrintSettings.OxaQuorvellaMaintain..n.": "0",
    "com.apple.print.PrintSettings.OxaQuorvellaCheckMaintain..n.": "0",
    "com.apple.print.PrintSettings.OxaQuorvellaMaintainPageName": "",
    "com.apple.print.PrintSettings.OxaQuorvellaPageWidth..n.": "595.0",
    "com.apple.print.PrintSettings.OxaQuorvellaPageHeight..n.": "842.0",
    "com.apple.print.PrintSettings.OxaQuorvellaCustomMediaTypeMediaType": "",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationJobName": "",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationUserName": "",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationDelivery..n.": "1",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationPIN": "",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationType..n.": "1",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationAddress": "",
    "com.apple.print.PrintSettings.OxaQuorvellaDestinationMessage": "",
    "OxaQuorvellaDestinationLanguage": "en_US",
    "com.apple.print.PrintSettings.PMCopyCollate..b.": "FALSE",
}
KEY = "com.apple.print.PrintSettings.OxaQuorvella"
PIN_OPTION = KEY + "DestinationPIN"


def dialog_options(**changes):
    """The dialog's options with some keys changed (names without the common prefix)."""
    options = dict(DIALOG_DEFAULTS)
    for short, value in changes.items():
        matches = [name for name in options if name in (KEY + short, KEY + short + "..n.", short)]
        if len(matches) != 1:
            raise KeyError(short)
        options[matches[0]] = value
    return options


def option_text(options):
    """An options string as the dialog writes it: plain values bare, others in double quotes."""
    def quoted(value):
        if value and re.fullmatch(r"[A-Za-z0-9_.+/:@%-]+", value):
            return value
        return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'
    return " ".join("%s=%s" % (name, quoted(value)) for name, value in options.items())


def side_file(job_name="", user="", address="", message=""):
    return b"".join(text.encode("latin-1") + b"\0" for text in (job_name, user, address, message))


def write_side_file(content, user=None):
    """The dialog's side file: replaced, then opened to every user so the filter (user lp) can read it.

    With user, the dialog runs as that user (on a fresh /tmp: no older side file)."""
    if user is None:
        with open(SIDE_FILE, "wb") as out:
            out.write(content)
        os.chmod(SIDE_FILE, 0o777)
        return
    if os.path.exists(SIDE_FILE):
        os.remove(SIDE_FILE)
    subprocess.run(["sh", "-c", 'cat >"$0" && chmod 0777 "$0"', SIDE_FILE], input=content, user=user, check=True)


def a4_document(pages):
    """A small DSC document of A4 pages, each showing its own number."""
    lines = ["%!PS-Adobe-3.0", "%%Pages: %d" % pages, "%%DocumentMedia: A4 595 842 0 () ()",
             "%%EndComments", "%%BeginProlog", "/Helvetica findfont 36 scalefont setfont", "%%EndProlog"]
    for page in range(1, pages + 1):
        lines += ["%%%%Page: %d %d" % (page, page), "100 400 moveto (Page %d) show" % page, "showpage"]
    lines += ["%%Trailer", "%%EOF", ""]
    return "\n".join(lines).encode()


class Cups:
    """The private scheduler, its printers and queues, and the installed filter."""

    def __init__(self):
        self.stage = tempfile.mkdtemp(prefix="oxa-stage-")
        self.dir = "/tmp/oxacups"
        self.lpd = printers.LpdPrinter()
        self.socket = printers.SocketPrinter()
        self.started = False

    def install(self):
        """The filter's install rules, run into the staging directory."""
        env = dict(os.environ, DESTDIR=self.stage)
        subprocess.run([CMAKE, "-DCMAKE_INSTALL_PREFIX=/usr", "-P",
                        os.path.join(BUILD_DIR, "CUPSFilterProjectSources", "cmake_install.cmake")],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        self.deptfilter = self.stage + os.path.join(FILTER_DIR, "deptfilter")
        self.ppd_dir = os.path.join(self.stage, "usr/share/ppd/Oxa")

    def start(self):
        subprocess.run([os.path.join(SOURCE_DIR, "scripts", "cups-server"), "start", self.dir, self.deptfilter],
                       check=True, stdout=subprocess.DEVNULL)
        self.started = True
        with open(os.path.join(self.dir, "server")) as server:
            self.env = dict(os.environ, CUPS_SERVER=server.read().strip())
        # The capturing filter keeps its arguments and input where user lp may write.
        self.captured = os.path.join(self.dir, "out")
        capture = os.path.join(self.dir, "bin", "filter", "oxacapture")
        with open(capture, "w") as script:
            script.write('#!/bin/sh\n# Keeps the job and the arguments it came with, and passes the job on.\n'
                         'printf "%%s\\0" "$@" >"%s/$1.args" && exec tee "%s/$1.ps"\n'
                         % (self.captured, self.captured))
        os.chmod(capture, 0o755)

    def add_queues(self):
        for model in MODELS:
            ppd = os.path.join(self.ppd_dir, "Oxa%s.ppd" % model)
            self.lpadmin("Oxa_%s" % model, self.lpd.uri("Oxa_%s" % model), ppd)
            with open(ppd) as original:
                text = original.read()
            if text.count(' 0 deptfilter"') != 1:
                raise AssertionError("%s does not name deptfilter once" % ppd)
            capturing = os.path.join(self.dir, "capture-%s.ppd" % model)
            with open(capturing, "w") as out:
                out.write(text.replace(' 0 deptfilter"', ' 0 oxacapture"'))
            self.lpadmin("capture_%s" % model, self.lpd.uri("capture_%s" % model), capturing)
        self.lpadmin("Oxa_4860_socket", self.socket.uri(), os.path.join(self.ppd_dir, "Oxa4860.ppd"))

    def lpadmin(self, queue, uri, ppd):
        result = subprocess.run(["lpadmin", "-p", queue, "-E", "-v", uri, "-P", ppd], env=self.env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError("lpadmin %s %s: %s" % (queue, uri, result.stderr))

    def stop(self):
        if self.started:
            subprocess.run([os.path.join(SOURCE_DIR, "scripts", "cups-server"), "stop", self.dir])
        self.lpd.stop()
        self.socket.stop()
        shutil.rmtree(self.stage, ignore_errors=True)

    def log(self):
        try:
            with open(os.path.join(self.dir, "log", "error_log"), errors="replace") as log:
                return log.read()[-4000:]
        except OSError:
            return "(no scheduler log)"

    def submit(self, queue, document, options=None, title="report.ps", copies=1):
        """lp: the job id."""
        path = os.path.join(self.dir, "document.ps")
        with open(path, "wb") as out:
            out.write(document)
        command = ["lp", "-d", queue, "-t", title, "-n", str(copies)]
        if options is not None:
            command += ["-o", option_text(options)]
        result = subprocess.run(command + [path], env=self.env, capture_output=True, text=True, check=True)
        return int(re.search(r"request id is \S+-(\d+)", result.stdout).group(1))

    def print_job(self, queue, document, options=None, title="report.ps", copies=1):
        """Prints a job and waits for the printer behind the queue; (job id, bytes received)."""
        printer = self.socket if queue.endswith("_socket") else self.lpd
        before = len(printer.jobs)
        job_id = self.submit(queue, document, options, title, copies)
        deadline = time.monotonic() + PRINT_TIMEOUT
        while time.monotonic() < deadline:
            jobs = printer.wait_for_jobs(before + 1, 0.1)
            if len(jobs) > before:
                received = jobs[before]
                if printer is self.lpd and received.queue != queue:
                    raise AssertionError("job for %s arrived as %s" % (queue, received.queue))
                return job_id, received.data
            if self.job_state(job_id) in FAILED_STATES:
                break
        raise AssertionError("job %d on %s was not printed (%s); scheduler log:\n%s"
                             % (job_id, queue, self.job_state(job_id), self.log()))

    def job_attributes(self, job_id, requester="root"):
        """ipptool's report of a job's state and PIN option, as user requester sees them."""
        result = subprocess.run(
            ["ipptool", "-t", "-d", "requester=" + requester,
             "ipp://%s/jobs/%d" % (self.env["CUPS_SERVER"], job_id),
             os.path.join(os.path.dirname(os.path.abspath(__file__)), "job-attributes.test")],
            env=self.env, capture_output=True, text=True)
        return result.stdout

    def job_state(self, job_id):
        match = re.search(r"job-state \(enum\) = (\S+)", self.job_attributes(job_id))
        return match.group(1) if match else "unknown"

    def captured_job(self, job_id):
        """The arguments and input the capturing filter got for a job."""
        with open(os.path.join(self.captured, "%d.args" % job_id), "rb") as args:
            arguments = args.read().split(b"\0")[:-1]
        with open(os.path.join(self.captured, "%d.ps" % job_id), "rb") as ps:
            return arguments, ps.read()

    def run_deptfilter(self, arguments, document, side_file_content):
        """The installed deptfilter run directly with a job's arguments: its standard output."""
        write_side_file(side_file_content)
        result = subprocess.run([self.deptfilter] + arguments, input=document, capture_output=True)
        if result.returncode != 0:
            raise AssertionError("deptfilter run directly: status %d, %s" % (result.returncode, result.stderr))
        return result.stdout


cups = None


def setUpModule():
    global cups
    if os.geteuid() != 0:
        raise unittest.SkipTest("a private CUPS scheduler needs root")
    cups = Cups()
    try:
        cups.install()
        cups.start()
        cups.add_queues()
    except BaseException:
        cups.stop()
        raise


def tearDownModule():
    if cups is not None:
        cups.stop()


class CupsTestCase(unittest.TestCase):
    def expected_output(self, model, document, options, title, side_file_content, copies=1):
        """What deptfilter writes for the document pstops makes of this job on this model."""
        job_id, received = cups.print_job("capture_%s" % model, document, options, title, copies)
        arguments, pstops_output = cups.captured_job(job_id)
        self.assertEqual(received, pstops_output, "the capturing queue's printer got the filter's input")
        return pstops_output, cups.run_deptfilter(arguments, pstops_output, side_file_content)

    def print_with_side_file(self, queue, document, options, title, side_file_content, copies=1, user=None):
        write_side_file(side_file_content, user)
        _, received = cups.print_job(queue, document, options, title, copies)
        # The filter (user lp) empties the side file but may not remove another user's file in sticky /tmp.
        if options is not None and os.path.exists(SIDE_FILE):
            self.assertEqual(os.path.getsize(SIDE_FILE), 0, "the side file is emptied after use")
        return received


class DialogJobs(CupsTestCase):
    """Jobs as the print dialog prepares them reach the LPD printer as deptfilter writes them."""

    def test_pin_hold_with_email_notice_reaches_printer_as_filter_writes_it(self):
        document = a4_document(2)
        options = dialog_options(DestinationDelivery="3", DestinationPIN="4321", DestinationType="3",
                                 OxaQuorvellaDestinationLanguage="de_DE", DestinationUserName="jdoe",
                                 DestinationAddress="jdoe@example.com", DestinationMessage="Your job is ready",
                                 DestinationJobName="Quarterly report")
        options["StapleLocation"] = "TopLeftPortrait"
        sides = side_file("Quarterly report", "jdoe", "jdoe@example.com", "Your job is ready")
        pstops_output, expected = self.expected_output("4860", document, options, "report.ps", sides, copies=2)
        # The dialog's user is neither root nor the filter's user lp.
        received = self.print_with_side_file("Oxa_4860", document, options, "report.ps", sides, copies=2,
                                             user="nobody")
        self.assertEqual(received, expected)

        header, separator, rest = received.partition(b"@PJL ENTER LANGUAGE=POSTSCRIPT\r\n")
        self.assertTrue(separator)
        for line in [b'@PJL JOB NAME="Quarterly report"', b'@PJL SET USERNAME="jdoe"', b"@PJL SET HOLD=ON",
                     b"@PJL SET HOLDTYPE=PRIVATE", b"@PJL SET HOLDKEY=4321", b"@PJL SET HOLDCOPIES=2",
                     b"@PJL SET EMAILNOTIFY=2", b'@PJL SET EMAILSENDER="jdoe@example.com"',
                     b'@PJL SET EMAILMSG="Your job is ready"', b"@PJL SET EMAILLANG=DE"]:
            self.assertIn(line + b"\r\n", header)
        # The PostScript itself goes to the printer as pstops made it, the staple feature included.
        self.assertEqual(rest, pstops_output + b"\r\n" + UEL)
        self.assertIn(b"%%BeginFeature: *StapleLocation TopLeftPortrait", pstops_output)

    def test_pin_is_private_to_the_jobs_owner(self):
        options = dialog_options(DestinationDelivery="3", DestinationPIN="9876")
        write_side_file(side_file())
        job_id, _ = cups.print_job("Oxa_4860", a4_document(1), options)

        owner = cups.job_attributes(job_id, "root")
        other = cups.job_attributes(job_id, "someoneelse")
        self.assertIn("%s (nameWithoutLanguage) = 9876" % PIN_OPTION, owner)
        # Another user still sees the job, without its PIN.
        self.assertIn("job-state (enum) = completed", other)
        self.assertNotIn(PIN_OPTION, other)

    def test_booklet_and_custom_media_types_reach_printer_as_filter_writes_them(self):
        cases = [
            # (name, model, dialog changes, title, side file)
            ("booklet left to right, A4 kept on A3, custom media type", "4860",
             dict(Layout="2", Maintain="1", CheckMaintain="1", MaintainPageName="A3",
                  CustomMediaTypeMediaType="Blue Recycled"), "Booklet", side_file()),
            ("booklet right to left, scaled", "4840", dict(Layout="3"), "Booklet", side_file("Handout")),
            ("custom media type on a flat job, local connection", "4850",
             dict(IsTCPIPPrinter="0", CustomMediaTypeMediaType="Blue Recycled"), "Flat", side_file()),
        ]
        for name, model, changes, title, sides in cases:
            with self.subTest(name):
                document = a4_document(5)
                options = dialog_options(**changes)
                _, expected = self.expected_output(model, document, options, title, sides)
                received = self.print_with_side_file("Oxa_%s" % model, document, options, title, sides)
                self.assertEqual(received, expected)
                if "CustomMediaTypeMediaType" in changes:
                    self.assertIn(b"\n%%BeginFeature: *MediaType Blue Recycled\n/MediaType (Blue Recycled) def",
                                  received)
                if changes.get("Layout", "1") != "1":
                    self.assertEqual(rendered_sides(received), [["Page 1"], ["Page 2"], ["Page 3"],
                                                                ["Page 4", "Page 5"]])

    def test_every_model_prints_dialog_defaults_inside_pjl(self):
        document = a4_document(1)
        for model in MODELS:
            with self.subTest(model):
                pstops_output, expected = self.expected_output(model, document, DIALOG_DEFAULTS, "report.ps",
                                                               side_file())
                received = self.print_with_side_file("Oxa_%s" % model, document, DIALOG_DEFAULTS, "report.ps",
                                                     side_file())
                self.assertEqual(received, expected)
                self.assertTrue(received.startswith(UEL + b"@PJL COMMENT "))
                # With no job name in the side file the job's title names the job.
                self.assertIn(b'@PJL JOB NAME="report.ps"\r\n', received)
                self.assertTrue(received.endswith(b"@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + pstops_output
                                                  + b"\r\n" + UEL))


class OtherJobs(CupsTestCase):
    def test_plain_lp_job_passes_through_unchanged(self):
        # No dialog options: the printer gets what pstops made, and a side file
        # left by some dialog is not consumed by this job.
        document = a4_document(3)
        _, pstops_output = cups.print_job("capture_4860", document)
        left = side_file("Someone else's job")
        received = self.print_with_side_file("Oxa_4860", document, None, "report.ps", left)
        self.assertEqual(received, pstops_output)
        with open(SIDE_FILE, "rb") as kept:
            self.assertEqual(kept.read(), left)
        os.remove(SIDE_FILE)

    def test_socket_printer_without_tcpip_flag_gets_no_pjl(self):
        document = a4_document(2)
        options = dialog_options(IsTCPIPPrinter="0", DestinationDelivery="3", DestinationPIN="1234")
        _, expected = self.expected_output("4860", document, options, "report.ps", side_file())
        received = self.print_with_side_file("Oxa_4860_socket", document, options, "report.ps", side_file())
        self.assertEqual(received, expected)
        self.assertNotIn(UEL, received)
        self.assertNotIn(b"@PJL", received)
        self.assertTrue(received.startswith(b"%!PS-Adobe-3.0"))

    def test_job_without_side_file_fails_and_prints_nothing(self):
        options = dialog_options(DestinationDelivery="3", DestinationPIN="1234")
        if os.path.exists(SIDE_FILE):
            os.remove(SIDE_FILE)
        before = len(cups.lpd.jobs)
        job_id = cups.submit("Oxa_4860", a4_document(1), options)
        try:
            deadline = time.monotonic() + PRINT_TIMEOUT
            while cups.job_state(job_id) not in FAILED_STATES + ("completed",) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertIn(cups.job_state(job_id), FAILED_STATES)
            self.assertEqual(len(cups.lpd.jobs), before, "nothing reached the printer")
            self.assertFalse(os.path.exists(SIDE_FILE), "the filter leaves no side file behind")
        finally:
            subprocess.run(["cancel", str(job_id)], env=cups.env, stderr=subprocess.DEVNULL)


class DialogThroughCups(CupsTestCase):
    """pdehost plays the print dialog against the private scheduler: it finds the queue's device through
    lpstat -s, and Print submits the job with the options the user chose."""

    def setUp(self):
        if not os.access(PDEHOST, os.X_OK):
            self.skipTest("pdehost is not built")
        self.home = tempfile.mkdtemp(prefix="oxa-dialog-")
        os.mkdir(os.path.join(self.home, "home"), 0o700)
        with open(os.path.join(self.home, "passwd"), "w") as passwd:
            passwd.write("tester:x:%d:%d:Tester:%s/home:/bin/sh\n" % (os.geteuid(), os.getegid(), self.home))
        with open(os.path.join(self.home, "group"), "w") as group:
            group.write("tester:x:%d:\n" % os.getegid())
        # The system's lpstat is no sanitizer build and hangs with its runtime preloaded.
        lpstat = os.path.join(self.home, "lpstat")
        with open(lpstat, "w") as wrapper:
            wrapper.write('#!/bin/sh\nunset LD_PRELOAD\nexec /usr/bin/lpstat "$@"\n')
        os.chmod(lpstat, 0o755)

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def dialog(self, queue, script, document):
        """pdehost --cups on queue: plays script, submits document on Print; (the printer's bytes, options)."""
        path = os.path.join(self.home, "document.ps")
        with open(path, "wb") as out:
            out.write(document)
        options_path = os.path.join(self.home, "options")
        env = dict(cups.env, LD_PRELOAD=PDEHOST_PRELOAD, NSS_WRAPPER_PASSWD=os.path.join(self.home, "passwd"),
                   NSS_WRAPPER_GROUP=os.path.join(self.home, "group"), TMPDIR=self.home,
                   PATH=self.home + ":" + os.environ["PATH"])
        printer = self.socket_or_lpd(queue)
        before = len(printer.jobs)
        result = subprocess.run([PDEHOST, "--cups", "--queue", queue, "--script", "-", "--options-out", options_path,
                                 "--submit", path], input=script, env=env, capture_output=True, text=True,
                                timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        jobs = printer.wait_for_jobs(before + 1, PRINT_TIMEOUT)
        self.assertEqual(len(jobs), before + 1, "the printer received the job; scheduler log:\n" + cups.log())
        with open(options_path) as options:
            return jobs[before].data, options.read().strip()

    @staticmethod
    def socket_or_lpd(queue):
        return cups.socket if queue.endswith("_socket") else cups.lpd

    def test_network_queue_job_chosen_in_dialog_reaches_printer_as_filter_writes_it(self):
        document = a4_document(5)
        script = """
            expect tabs max 4
            expect tabs title 4 "Destination"
            select booklet.layout "Left to right"
            tab 3
            type cmt.edit "Linen_90"
            click cmt.add
            tab 2
            select mediatype "Linen_90"
            tab 4
            selectall dest.jobname
            type dest.jobname "Quarterly report"
            select dest.delivery "Hold job until you enter PIN"
            type dest.pin "4321"
            select mail.type 2
            click mail.address.add
            type addwin.edit "ops@example.com"
            key addwin.edit return
            type mail.message "Your job is ready"
            print
            expect alerts 0
        """
        received, options = self.dialog("Oxa_4860", script, document)

        # What deptfilter makes of pstops' output for the same job, with the side file the dialog wrote.
        arguments, pstops_output = self.captured_with_options(options, document)
        expected = cups.run_deptfilter(arguments, pstops_output,
                                       side_file("Quarterly report", "tester", "ops@example.com", "Your job is ready"))
        self.assertEqual(received, expected)

        header = received.partition(b"@PJL ENTER LANGUAGE=POSTSCRIPT\r\n")[0]
        for line in [b'@PJL JOB NAME="Quarterly report"', b'@PJL SET USERNAME="tester"', b"@PJL SET HOLD=ON",
                     b"@PJL SET HOLDTYPE=PRIVATE", b"@PJL SET HOLDKEY=4321", b"@PJL SET EMAILNOTIFY=1",
                     b'@PJL SET EMAILSENDER="ops@example.com"', b'@PJL SET EMAILMSG="Your job is ready"']:
            self.assertIn(line + b"\r\n", header)
        self.assertIn(b"\n%%BeginFeature: *MediaType Linen_90\n", received)
        self.assertEqual(rendered_sides(received), [["Page 1"], ["Page 2"], ["Page 3"], ["Page 4", "Page 5"]])

    def captured_with_options(self, options, document):
        """pstops' output and the filter arguments for document printed with the dialog's options string."""
        path = os.path.join(cups.dir, "document.ps")
        with open(path, "wb") as out:
            out.write(document)
        before = len(cups.lpd.jobs)
        result = subprocess.run(["lp", "-U", "tester", "-d", "capture_4860", "-t", "document.ps", "-o", options, path],
                                env=cups.env, capture_output=True, text=True, check=True)
        job_id = int(re.search(r"request id is \S+-(\d+)", result.stdout).group(1))
        self.assertEqual(len(cups.lpd.wait_for_jobs(before + 1, PRINT_TIMEOUT)), before + 1, cups.log())
        return cups.captured_job(job_id)

    def test_socket_queue_has_no_destination_tab_and_its_job_no_pjl(self):
        script = """
            expect tabs max 3
            select booklet.layout "Left to right"
            print
        """
        received, options = self.dialog("Oxa_4860_socket", script, a4_document(2))
        self.assertIn("OxaQuorvellaIsTCPIPPrinter=0", options)
        self.assertNotIn(UEL, received)
        self.assertNotIn(b"@PJL", received)
        self.assertTrue(received.startswith(b"%!PS-Adobe-3.0"))
        # Still a booklet: two pages make one sheet, a page on each side.
        self.assertEqual(rendered_sides(received), [["Page 1"], ["Page 2"]])


class ServerScript(unittest.TestCase):
    """scripts/cups-server stops the scheduler it started, and nothing else."""

    def test_stop_ends_its_own_scheduler_only_and_removes_its_directory(self):
        script = os.path.join(SOURCE_DIR, "scripts", "cups-server")
        for decoy in (False, True):
            with self.subTest(decoy=decoy):
                directory = "/tmp/oxacups-script"
                subprocess.run([script, "start", directory], check=True, stdout=subprocess.DEVNULL)
                with open(os.path.join(directory, "pid")) as recorded:
                    scheduler = int(recorded.read())
                other = subprocess.Popen(["sleep", "60"])
                if decoy:
                    # A pid file naming some other process: that process is left alone.
                    with open(os.path.join(directory, "pid"), "w") as recorded:
                        recorded.write("%d\n" % other.pid)
                subprocess.run([script, "stop", directory], check=True, stderr=subprocess.DEVNULL)
                self.assertFalse(os.path.exists(directory))
                self.assertIsNone(other.poll())
                self.assertEqual(running(scheduler), decoy)
                other.kill()
                other.wait()
                if decoy:
                    os.kill(scheduler, 15)

    def test_start_refuses_without_touching_what_is_there(self):
        script = os.path.join(SOURCE_DIR, "scripts", "cups-server")
        directory = "/tmp/oxacups-taken"
        os.mkdir(directory)
        with open(os.path.join(directory, "keep"), "w") as kept:
            kept.write("someone's file")
        try:
            # (case, user, status): 77 tells a test to skip, where no scheduler can run.
            for case, user, status in [("directory already there", None, 1), ("not root", "nobody", 77)]:
                with self.subTest(case):
                    result = subprocess.run([script, "start", directory], user=user, capture_output=True, text=True)
                    self.assertEqual(result.returncode, status, result.stderr)
                    self.assertEqual(os.listdir(directory), ["keep"])
        finally:
            shutil.rmtree(directory)


def running(pid):
    """Whether the process exists and is not a zombie."""
    try:
        with open("/proc/%d/status" % pid) as status:
            return not re.search(r"^State:\s+Z", status.read(), re.M)
    except FileNotFoundError:
        return False


def rendered_sides(job):
    """The text of each printed side, as Ghostscript prints the job (PJL included)."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "job.prn")
        with open(path, "wb") as out:
            out.write(job)
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite",
                        "-sOutputFile=" + os.path.join(work, "side-%d.txt"), path], check=True)
        sides = []
        count = len([name for name in os.listdir(work) if name.startswith("side-")])
        for number in range(1, count + 1):
            with open(os.path.join(work, "side-%d.txt" % number), errors="replace") as text:
                sides.append(sorted(re.findall(r"Page \d+", text.read())))
        return sides


if __name__ == "__main__":
    unittest.main(verbosity=2)
