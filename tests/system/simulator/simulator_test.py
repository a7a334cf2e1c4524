#!/usr/bin/python3
"""The simulated camera against FFmpeg and curl. Ends with 77 (skipped) where GStreamer's server isn't installed."""

import base64
import hashlib
import io
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor
from datetime import datetime, timezone

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from camera import Camera, PROGRAM  # noqa: E402

SKIPPED = 77
TRANSPORTS = ("tcp", "udp", "http")
CODECS = {"h264": ("_h264", "h264"), "mpeg4": ("", "mpeg4"), "mjpeg": ("_mjpg", "mjpeg")}
SIZES = {1: (1280, 720), 2: (640, 360)}
SOAP = "http://www.w3.org/2003/05/soap-envelope"


def probe(url: str, *options: str, seconds: float = 0.4) -> dict:
    """What ffprobe finds in the beginning of a stream: {"streams": [...], "packets": [...]}, or {"error": text}."""
    run = subprocess.run(
        ["ffprobe", "-v", "error", "-of", "json", "-analyzeduration", "3000000", *options, "-read_intervals",
         f"%+{seconds}", "-show_entries", "stream=codec_name,width,height,sample_rate:packet=codec_type,flags,size",
         url], capture_output=True, text=True, timeout=30)
    return json.loads(run.stdout or "{}") if run.returncode == 0 else {"error": run.stderr}


def curl(*arguments: str) -> tuple[int, bytes]:
    """Status and body of the last reply; 0 when there was none."""
    run = subprocess.run(["curl", "-s", "-m", "8", "-w", "\n%{http_code}", *arguments], capture_output=True, timeout=30)
    body, _, status = run.stdout.rpartition(b"\n")
    return int(status), body


class Streams(unittest.TestCase):
    """Everything that is on offer arrives, as what it should be, and with a key frame first."""

    def check(self, name: str, found: dict, codec: str, size: tuple[int, int], sound: str | None) -> None:
        with self.subTest(name):
            self.assertNotIn("error", found, found.get("error"))
            video = found["streams"][0]
            self.assertEqual((codec, *size), (video["codec_name"], video["width"], video["height"]))
            self.assertEqual([sound] if sound else [], [stream["codec_name"] for stream in found["streams"][1:]])
            kinds = [packet["codec_type"] for packet in found["packets"]]
            self.assertGreater(kinds.count("video"), 5)
            self.assertEqual(bool(sound), "audio" in kinds)
            self.assertIn("K", found["packets"][kinds.index("video")]["flags"])

    def test_rtsp(self) -> None:
        with Camera() as pcmu, Camera("--audio", "aac", "--auth", "digest", "--sections") as aac:
            cases = {}
            for transport in TRANSPORTS:
                for codec, (ending, name) in CODECS.items():
                    stream = 1 + len(cases) % 2
                    folder = "kest-cgi/" if transport == "http" else ""
                    path = f"{folder}udpstream_ch1_stream{stream}{ending}"
                    cases[transport, path, "pcm_mulaw"] = (pcmu, name, SIZES[stream])
                cases[transport, "udpstream_stream2_h264", "aac"] = (aac, "h264", SIZES[2])
            cases["tcp", "udpstream", "aac"] = (aac, "mpeg4", SIZES[1])
            with ThreadPoolExecutor(4) as pool:
                found = pool.map(lambda case: probe(case[1][0].url(case[0][1], case[0][0] == "http"),
                                                    "-rtsp_transport", case[0][0]), cases.items())
            for (case, (_, name, size)), result in zip(cases.items(), found):
                self.check(" ".join(case), result, name, size, case[2])

    def test_http(self) -> None:
        def look(arguments: list[str]) -> tuple[dict, bytes]:
            with Camera(*arguments) as camera:
                address = f"http://admin:norix@127.0.0.1:{camera.http_port}/kest-cgi/"
                kind = "mjpeg" if "bare" in arguments else "mpjpeg"
                found = probe(address + "mjpeg.cgi?channel=1&stream=2", "-f", kind)
                return found, curl("-m", "1", address + "pcmu.cgi?channel=1&stream=1")[1]

        cases = ([], ["--framing", "boundary"], ["--framing", "bare"], ["--sections"])
        with ThreadPoolExecutor() as pool:
            for case, (pictures, sound) in zip(cases, pool.map(look, cases)):
                self.check(" ".join(case), pictures, "mjpeg", SIZES[2], None)
                block = 1024 + (32 if "--sections" in case else 0)
                self.assertTrue(5 * block <= len(sound) <= 10 * block, len(sound))
                self.assertEqual("--sections" in case, sound[:6] == b"\0\0\1\xc0\4\x1a")

    def test_forced_key_frame(self) -> None:
        with Camera("--codec", "h264") as camera, ThreadPoolExecutor() as pool:
            watching = pool.submit(probe, camera.url("udpstream_ch1_stream2_h264"), "-rtsp_transport", "tcp",
                                   "-select_streams", "v", seconds=2)
            self.assertTrue(camera.wait_for_log("rtsp: PLAY"))
            for _ in range(2):  # one of the two is not where a key frame would have been anyway
                time.sleep(0.3)
                self.assertEqual(200, camera.request("GET", "/kest-cgi/forcei.cgi?channel=1&stream=2")[0])
            keys = [i for i, packet in enumerate(watching.result()["packets"]) if "K" in packet["flags"]]
            self.assertTrue({later - earlier for earlier, later in zip(keys[1:], keys[2:])} - {25}, keys)


    def test_turned_head(self) -> None:
        """The picture turns away and comes back, and no decoder notices anything but another picture."""
        def watch(camera: Camera, address: str) -> tuple[list[bytes], bytes]:
            run = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", address, "-t", "3", "-an", "-vf",
                                  "scale=16:9,format=gray", "-f", "rawvideo", "-"], capture_output=True, timeout=30)
            return [run.stdout[at:at + 144] for at in range(0, len(run.stdout), 144)], run.stderr

        def difference(left: bytes, right: bytes) -> float:
            return sum(abs(a - b) for a, b in zip(left, right)) / len(left)

        with Camera() as camera, ThreadPoolExecutor() as pool:
            def move(what: str) -> None:
                camera.request("GET", f"/kest-cgi/setPTZCtrl.cgi?channel=1&move={what}&speedpan=100&speedtilt=100")

            move("downleft")
            while float(camera.parameter("ptz1_pan")) > -20:
                time.sleep(0.02)
            move("stop")
            camera.request("GET", "/kest-cgi/setPreset.cgi?move=addpreset&name=Far&PresetIndex=2")
            move("gopreset&recall=1")
            runs = {codec: pool.submit(watch, camera, camera.url(f"udpstream_stream2{ending}") + "?tcp")
                    for codec, (ending, _) in CODECS.items()}
            while camera.log().count("rtsp: PLAY") < len(runs) and not all(run.done() for run in runs.values()):
                time.sleep(0.02)
            time.sleep(1)
            move("gopreset&recall=2")
            time.sleep(1)
            move("gopreset&recall=1")
            for codec, run in runs.items():
                with self.subTest(codec):
                    frames, errors = run.result()
                    self.assertEqual(b"", errors)
                    self.assertGreater(len(frames), 65)
                    away = max(difference(frames[0], frame) for frame in frames)
                    self.assertGreater(away, 2 * difference(frames[0], frames[-1]))


class Commands(unittest.TestCase):
    def test_state(self) -> None:
        with Camera("--channels", "2", "--codec", "h264") as camera:
            ask = camera.request
            self.assertEqual((200, f"rtsp_rtspport={camera.rtsp_port}\nhttp_httpsport=Not Exist\n"),
                             ask("POST", "/kest-cgi/getParam.cgi?", "rtsp_rtspport=554&http_httpsport=443"))
            self.assertEqual("h264,h264;h264,h264", camera.parameter("video_codectype"))
            self.assertEqual("video02_text=North & gate 100%\nnothing=Not Exist\n",
                             ask("POST", "/kest-cgi/setParam.cgi?", "video02_text=North %26 gate 100%25&nothing=1")[1])
            self.assertEqual("North & gate 100%", camera.parameter("video02_text"))
            information = dict(line.split("=") for line in ask("POST", "/kest-cgi/systeminfo.cgi?")[1].splitlines())
            self.assertEqual(("2", str(camera.rtsp_port), 28),
                             (information["CameraNumber"], information["RTSPPort"], len(information)))
            self.assertTrue(ask("GET", "/kest-cgi/forcei.cgi?channel=9&stream=1")[1].startswith("Error"))

    def test_head(self) -> None:
        with Camera("--channels", "2", "--codec", "h264") as camera:
            def move(what: str, **speeds: int) -> str:
                rest = "".join(f"&{name}={value}" for name, value in speeds.items())
                return camera.request("GET", f"/kest-cgi/setPTZCtrl.cgi?channel=2&move={what}{rest}")[1]

            move("upright", speedpan=100, speedtilt=20)
            while (pan := float(camera.parameter("ptz2_pan"))) == 0:
                time.sleep(0.01)
            self.assertEqual("0.00", camera.parameter("ptz1_pan"))
            move("stop")
            stopped = camera.parameter("ptz2_pan")
            self.assertGreaterEqual(float(stopped), pan)
            camera.request("GET", "/kest-cgi/setPreset.cgi?move=addpreset&channel=2&name=Gate&PresetIndex=07")
            self.assertEqual("Gate", camera.parameter("camctrl_presetname07"))
            move("gopreset", recall=1)  # never set: home
            self.assertEqual("0.00", camera.parameter("ptz2_pan"))
            move("gopreset", recall=7)
            self.assertEqual(stopped, camera.parameter("ptz2_pan"))
            self.assertTrue(move("somersault").startswith("Error"))

    def test_sign_in(self) -> None:
        for scheme, good in {"basic": ["--basic"], "digest": ["--digest"], "both": ["--basic", "--digest"]}.items():
            with self.subTest(scheme), Camera("--http-auth", scheme, "--codec", "h264") as camera:
                address = f"http://127.0.0.1:{camera.http_port}/kest-cgi/getParam.cgi?system_modelname"
                for way in ("--basic", "--digest"):
                    self.assertEqual(200 if way in good else 401, curl(way, "-u", "admin:norix", address)[0], way)
                    self.assertEqual(401, curl(way, "-u", "admin:wrong", address)[0], way)
                self.assertEqual(200, curl("--anyauth", "-u", "admin:norix", "-d", "a=1", address)[0])
                self.assertIn("401", probe(camera.url("udpstream_h264", signed_in=False)).get("error", ""))

    def test_talk_back(self) -> None:
        def post(camera: Camera) -> socket.socket:
            connection = socket.create_connection(("127.0.0.1", camera.http_port))
            secret = base64.b64encode(b"admin:norix").decode()
            connection.sendall("POST /kest-cgi/audiopost.cgi HTTP/1.1\r\nContent-type: audio/pcmu\r\n"
                               f"Authorization: Basic {secret}\r\n\r\n".encode())
            connection.settimeout(5)
            return connection

        with tempfile.NamedTemporaryFile() as file, Camera("--codec", "h264", "--talkback", file.name) as camera:
            with post(camera) as first:
                self.assertTrue(camera.wait_for_log("talk-back: begins"))
                with post(camera) as second:
                    self.assertTrue(second.recv(100).startswith(b"HTTP/1.1 503"))
                first.sendall(b"voice" * 200)
            self.assertTrue(camera.wait_for_log("talk-back: 1000 bytes"))
            self.assertEqual(b"voice" * 200, file.read())


class Onvif(unittest.TestCase):
    def ask(self, camera: Camera, operation: str, content: str = "", password: str = "", created: str = "") -> str:
        header = ""
        if password:
            nonce = os.urandom(16)
            created = created or datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
            digest = base64.b64encode(hashlib.sha1(nonce + created.encode() + password.encode()).digest()).decode()
            header = ('<s:Header><Security xmlns="w"><UsernameToken><Username>admin</Username>'
                      f'<Password Type="x#PasswordDigest">{digest}</Password><Nonce>{base64.b64encode(nonce).decode()}'
                      f"</Nonce><Created>{created}</Created></UsernameToken></Security></s:Header>")
        body = (f'<s:Envelope xmlns:s="{SOAP}">{header}<s:Body><{operation}>{content}</{operation}></s:Body>'
                "</s:Envelope>")
        return camera.request("POST", "/onvif/media_service", body, signed_in=False)[1]

    def test_onvif_only(self) -> None:
        with Camera("--onvif", "only", "--codec", "mpeg4") as camera:
            self.assertEqual(404, camera.request("GET", "/kest-cgi/getParam.cgi?system_modelname")[0])
            self.assertIn("UTCDateTime", self.ask(camera, "GetSystemDateAndTime"))
            self.assertIn("/onvif/media_service</tds:XAddr>", self.ask(camera, "GetServices"))
            for password, created in (("", ""), ("wrong", ""), ("norix", "2020-01-01T00:00:00Z")):
                self.assertIn("NotAuthorized", self.ask(camera, "GetProfiles", "", password, created))
            self.assertIn('Profiles token="profile_ch1_stream2"', self.ask(camera, "GetProfiles", "", "norix"))
            reply = self.ask(camera, "GetStreamUri", "<Stream>RTP-Unicast</Stream><Protocol>UDP</Protocol>"
                             "<ProfileToken>profile_ch1_stream2</ProfileToken>", "norix")
            address = reply.partition("<tt:Uri>")[2].partition("</tt:Uri>")[0].replace("//", "//admin:norix@")
            self.assertEqual("mpeg4", probe(address)["streams"][0]["codec_name"])

    def test_clock(self) -> None:
        with Camera("--clock-offset", "86400", "--codec", "h264") as camera:
            tomorrow = datetime.fromtimestamp(time.time() + 86400, timezone.utc)
            self.assertIn(f"<tt:Day>{tomorrow.day}</tt:Day>", self.ask(camera, "GetSystemDateAndTime"))
            self.assertIn("NotAuthorized", self.ask(camera, "GetProfiles", "", "norix"))
            created = tomorrow.strftime("%Y-%m-%dT%H:%M:%S.000Z")
            self.assertIn("Profiles token", self.ask(camera, "GetProfiles", "", "norix", created))


class Faults(unittest.TestCase):
    def run_all(self, cases: dict) -> None:
        """Each check in a camera of its own, several at once."""
        def run(name: str) -> None:
            with Camera("--codec", "all" if "mjpeg" in name else "h264", "--fault", name) as camera:
                cases[name](camera)

        with ThreadPoolExecutor() as pool:
            runs = {name: pool.submit(run, name) for name in cases}
        for name, future in runs.items():
            with self.subTest(name):
                future.result()

    def test_http(self) -> None:
        def command(camera: Camera, *options: str) -> tuple[int, bytes]:
            return curl(*options, "-u", "admin:norix",
                        f"http://127.0.0.1:{camera.http_port}/kest-cgi/getParam.cgi?system_modelname")

        def slow(camera: Camera) -> None:
            self.assertEqual(0, command(camera, "-m", "0.5")[0])
            self.assertEqual(200, command(camera)[0])

        def pictures(camera: Camera) -> tuple[int, bytes]:
            return curl("-u", "admin:norix", "-m", "2", f"http://127.0.0.1:{camera.http_port}/kest-cgi/mjpeg.cgi")

        def ends(camera: Camera) -> None:
            before = time.monotonic()
            self.assertGreater(len(pictures(camera)[1]), 1000)
            self.assertLess(time.monotonic() - before, 1.9)

        self.run_all({
            "cgi-401": lambda camera: self.assertEqual(401, command(camera)[0]),
            "cgi-slow=1": slow,
            "cgi-blackhole": lambda camera: self.assertEqual((0, b""), command(camera, "-m", "1")),
            "cgi-error": lambda camera: self.assertTrue(command(camera)[1].startswith(b"Error")),
            "mjpeg-end=1": ends,
            "mjpeg-garbage": lambda camera: self.assertNotIn(b"JFIF", pictures(camera)[1]),
            "talkback-busy": lambda camera: self.assertEqual(
                503, camera.request("POST", "/kest-cgi/audiopost.cgi", "voice")[0]),
        })

    def test_rtsp(self) -> None:
        def received(camera: Camera) -> tuple[float, int]:
            """Seconds until FFmpeg gave up, and bytes it got."""
            before = time.monotonic()
            run = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-rtsp_transport", "tcp", "-timeout",
                                  "1000000", "-analyzeduration", "100000", "-i", camera.url("udpstream_h264"),
                                  "-t", "20", "-map", "0:v", "-c", "copy", "-f", "h264", "-"],
                                 capture_output=True, timeout=30)
            return time.monotonic() - before, len(run.stdout)

        def breaks_off(camera: Camera) -> None:
            seconds, size = received(camera)
            self.assertLess(seconds, 15)
            self.assertGreater(size, 1000)

        def is_forgotten(camera: Camera) -> None:
            # A client that vanishes says nothing any more, not even that it leaves.
            watching = subprocess.Popen(["ffmpeg", "-nostdin", "-v", "quiet", "-rtsp_transport", "udp", "-i",
                                         camera.url("udpstream_h264"), "-f", "null", "-"])
            self.assertTrue(camera.wait_for_log("rtsp: PLAY"))
            watching.send_signal(signal.SIGSTOP)
            try:
                self.assertTrue(camera.wait_for_log("rtsp: session over", 8))
            finally:
                watching.kill()
                watching.wait()

        self.run_all({
            "rtsp-401": lambda camera: self.assertIn("401", probe(camera.url("udpstream_h264")).get("error", "")),
            "rtsp-no-options": lambda camera: self.assertIn("error", probe(camera.url("udpstream_h264"))),
            "rtsp-silent": lambda camera: self.assertEqual(0, received(camera)[1]),
            "rtsp-cut=1": breaks_off,
            "stall=1": breaks_off,
            "session-timeout=2": is_forgotten,
        })


class Process(unittest.TestCase):
    def test_ends(self) -> None:
        arguments = [PROGRAM, "--http", "0", "--rtsp", "0", "--codec", "h264"]
        with subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE) as camera:
            self.assertTrue(camera.stdout.readline().startswith(b"ready http="))
            camera.terminate()
            self.assertEqual((b"", b"", 0), (*camera.communicate(timeout=10), camera.returncode))
        # The shell is the parent; it ends when it has read a line.
        script = '"$@" --die-with-parent & read -r line'
        with subprocess.Popen(["sh", "-c", script, "sh", *arguments], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE) as shell:
            self.assertTrue(shell.stdout.readline().startswith(b"ready http="))
            # The pipe's last writer is the camera.
            self.assertEqual(b"", shell.communicate(b"\n", timeout=10)[0])

    def test_refuses(self) -> None:
        for wrong in (["--fault", "earthquake"], ["--push", "192.0.2.1:5000"], ["--bind", "192.0.2.1"]):
            with self.subTest(wrong):
                self.assertNotEqual(0, subprocess.run([PROGRAM, *wrong], capture_output=True, timeout=20).returncode)


class Multicast(unittest.TestCase):
    """In a network namespace of its own, where the groups are on loopback."""

    def test_groups(self) -> None:
        prefix = ["unshare", "-n"] if os.getuid() == 0 else ["unshare", "-rn"]
        if not shutil.which("ip") or subprocess.run([*prefix, "true"], capture_output=True).returncode != 0:
            self.skipTest("no network namespaces here")
        run = subprocess.run([*prefix, sys.executable, os.path.abspath(__file__), "--in-namespace"],
                             capture_output=True, text=True)
        self.assertEqual(["h264", "pcm_mulaw"] * 3, run.stdout.split(), run.stderr)


def watch_groups() -> None:
    """Prints what two RTSP clients at once and one that knows the group receive."""
    for command in ("ip link set lo up", "ip route add 224.0.0.0/4 dev lo"):
        subprocess.run(command.split(), check=True)
    with Camera("--codec", "h264", "--multicast", "239.255.12.1:5600", "--push", "239.255.12.2:5700") as camera, \
            tempfile.NamedTemporaryFile("w", suffix=".sdp") as description, ThreadPoolExecutor() as pool:
        description.write("v=0\no=- 0 0 IN IP4 0.0.0.0\ns=push\nt=0 0\nc=IN IP4 239.255.12.2\n"
                          "m=video 5700 RTP/AVP 97\na=rtpmap:97 H264/90000\nm=audio 5702 RTP/AVP 0\n")
        description.flush()
        runs = [pool.submit(probe, camera.url("multicaststream_ch1_stream1_h264"), "-rtsp_transport", "udp_multicast")
                for _ in range(2)]
        runs.append(pool.submit(probe, description.name, "-protocol_whitelist", "file,rtp,udp"))
        for run in runs:
            print(*(stream["codec_name"] for stream in run.result()["streams"]))


def run_all_classes() -> bool:
    """Several at once, because most of the time they wait."""
    def run(part: unittest.TestSuite) -> bool:
        report = io.StringIO()
        good = unittest.TextTestRunner(report).run(part).wasSuccessful()
        sys.stderr.write(report.getvalue())
        return good

    with ThreadPoolExecutor(3) as pool:
        return all(list(pool.map(run, unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__]))))


if __name__ == "__main__":
    if sys.argv[1:] == ["--in-namespace"]:
        watch_groups()
        sys.exit()
    installed = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True)
    if installed.returncode != 0 or not all(map(shutil.which, ("ffprobe", "curl"))):
        print("skipped:", installed.stderr or "no FFmpeg or no curl")
        sys.exit(SKIPPED)
    # Once for all: no test waits for pictures that have to be encoded first.
    subprocess.run([PROGRAM, "--prepare"], check=True)
    if len(sys.argv) > 1:
        unittest.main()
    sys.exit(not run_all_classes())
