#!/usr/bin/python3
"""The simulated camera against FFmpeg and curl. Ends with 77 (skipped) where GStreamer's server isn't installed.

ONVIF, multicast and the faults are proved by the tests of the control that use them."""

import base64
import io
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from camera import Camera, PROGRAM  # noqa: E402

SKIPPED = 77
TRANSPORTS = ("tcp", "udp", "http")
CODECS = {"h264": ("_h264", "h264"), "mpeg4": ("", "mpeg4"), "mjpeg": ("_mjpg", "mjpeg")}
SIZES = {1: (1280, 720), 2: (640, 360)}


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

    def test_movement(self) -> None:
        with Camera("--codec", "h264", "--ptz", "zoom", "--fault", "cgi-readonly") as camera:
            def move(query: str) -> str:
                return camera.request("GET", f"/kest-cgi/setPTZCtrl.cgi?channel=1&{query}")[1]

            information = camera.request("POST", "/kest-cgi/systeminfo.cgi?")[1]
            self.assertIn("PTZFunc=1\nZoomFunc=1\nPanTiltFunc=0\n", information)
            move("move=left&speedpan=100")
            self.assertEqual("left", camera.parameter("ptz1_move"))
            move("move=stop")
            here = float(camera.parameter("ptz1_pan"))
            self.assertLess(here, 0)
            self.assertEqual(here, float(camera.parameter("ptz1_pan")))
            self.assertTrue(move("move=home").startswith("Error"))
            for path, body in (("setParam.cgi?", "video_text=x"), ("setPreset.cgi?move=addpreset&PresetIndex=01", None)):
                self.assertTrue(camera.request("POST", "/kest-cgi/" + path, body)[1].startswith("Error"))
            camera.request("GET", "/kest-cgi/secret", signed_in=False)
            asked = [line.split(None, 1)[1] for line in
                     camera.request("GET", "/simulator/asked", signed_in=False)[1].splitlines()]
            self.assertEqual("GET /kest-cgi/setPTZCtrl.cgi?channel=1&move=left&speedpan=100", asked[1])
            self.assertEqual("POST /kest-cgi/setParam.cgi? video_text=x", asked[-2])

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
    installed = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True)
    if installed.returncode != 0 or not all(map(shutil.which, ("ffprobe", "curl"))):
        print("skipped:", installed.stderr or "no FFmpeg or no curl")
        sys.exit(SKIPPED)
    # Once for all: no test waits for pictures that have to be encoded first.
    subprocess.run([PROGRAM, "--prepare"], check=True)
    if len(sys.argv) > 1:
        unittest.main()
    sys.exit(not run_all_classes())
