#include "control/connection/StreamAddress.h"

#include <gtest/gtest.h>

namespace norix {
namespace {

TEST(StreamAddress, FollowsTheCamerasPaths) {
    StreamRequest request{.server = "10.0.0.9", .rtspPort = 8554, .httpPort = 81, .channel = 2, .stream = 3};
    const auto uri = [&](EConnectProtocol protocol, VideoCodec codec) {
        request.protocol = protocol;
        request.codec = codec;
        return BuildStreamUri(request);
    };
    EXPECT_EQ(uri(ecpUDP, VideoCodec::H264), "rtsp://10.0.0.9:8554/udpstream_ch2_stream3_h264");
    EXPECT_EQ(uri(ecpTCP, VideoCodec::Mpeg4), "rtsp://10.0.0.9:8554/udpstream_ch2_stream3");
    EXPECT_EQ(uri(ecpHTTP, VideoCodec::Mjpeg), "rtsp://10.0.0.9:81/kest-cgi/udpstream_ch2_stream3_mjpg");
    EXPECT_EQ(uri(ecpMulticast, VideoCodec::H264), "rtsp://10.0.0.9:8554/multicaststream_ch2_stream3_h264");
    EXPECT_EQ(uri(ecpMulticastPush, VideoCodec::H264), "");
    request.channel = request.stream = 0;
    EXPECT_EQ(uri(ecpUDP, VideoCodec::Mpeg4), "rtsp://10.0.0.9:8554/udpstream");
    request.server = "fe80::1";
    EXPECT_EQ(uri(ecpUDP, VideoCodec::Mpeg4), "rtsp://[fe80::1]:8554/udpstream");
}

TEST(StreamAddress, ProtocolIsTheHostsOrTheUsers) {
    EXPECT_EQ(ChooseProtocol(ecpMulticastPush, 1), ecpMulticastPush);
    EXPECT_EQ(ChooseProtocol(ecpNone, 0), ecpUDP);
    EXPECT_EQ(ChooseProtocol(ecpNone, 1), ecpTCP);
    EXPECT_EQ(ChooseProtocol(ecpNone, 2), ecpHTTP);
    EXPECT_EQ(ChooseProtocol(ecpNone, 3), ecpMulticast);
    EXPECT_EQ(ChooseProtocol(ecpNone, 0xFFFFFFFF), ecpUDP);
}

TEST(StreamAddress, CaptionNamesMediaAndProtocol) {
    EXPECT_EQ(ConnectionCaption("Gate ", ChooseMedia(-1), ecpUDP), "Gate (AV-UDP)");
    EXPECT_EQ(ConnectionCaption("", ChooseMedia(1), ecpMulticast), "(V-Multicast)");
    EXPECT_EQ(ConnectionCaption("", ChooseMedia(2), ecpMulticastPush), "(A-MulticastPush)");
    EXPECT_EQ(ConnectionCaption("", ChooseMedia(7), ecpHTTP), "(AV-HTTP)");
}

TEST(StreamAddress, TakesTheCameraAsPeopleTypeIt) {
    for (const char* typed : {"cam", "  cam\t", "http://cam", " HTTP://cam/ "})
        EXPECT_EQ(TypedHost(typed), "cam") << typed;
    EXPECT_EQ(TypedHost(" "), "");
    EXPECT_EQ(TypedHost("httpd"), "httpd");
}

TEST(StreamAddress, TellsWhereTheCameraIs) {
    const auto stream = LocateCamera("rtsp://me:a%40b@cam:8554/live", "http://other/onvif");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->host, "cam");
    EXPECT_FALSE(stream->httpPort) << "that was the port of the stream";
    EXPECT_EQ(stream->user, "me");
    EXPECT_EQ(stream->password, "a@b");
    const auto service = LocateCamera("", "http://cam:8080/onvif/media");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->httpPort, 8080);
    const auto secure = LocateCamera("", "https://cam:8443/onvif/media");
    ASSERT_TRUE(secure);
    EXPECT_FALSE(secure->httpPort);
    EXPECT_EQ(secure->httpsPort, 8443);
    for (const char* bad : {"cam", "ftp://cam/", "rtsp://", "rtsp://cam:99999/"})
        EXPECT_FALSE(LocateCamera(bad, "http://cam/")) << bad;
    EXPECT_FALSE(LocateCamera("", ""));
}

TEST(StreamAddress, LeadsToWhereTheHostHasBeenChecked) {
    const auto route = [](const char* uri, std::optional<std::string> to) {
        return RouteStreamUri(uri, [&](const std::string&) { return to; }).value_or("none");
    };
    EXPECT_EQ(route("rtsp://cam:8554/a@b?c=@d", "10.0.0.1"), "rtsp://10.0.0.1:8554/a@b?c=@d");
    EXPECT_EQ(route("rtsp://u:p@p@cam", "10.0.0.1"), "rtsp://u:p@p@10.0.0.1");
    EXPECT_EQ(route("rtsp://cam/x", "fd00::1"), "rtsp://[fd00::1]/x");
    EXPECT_EQ(route("rtsp://u:p@[FD00::5]:554/s", "fd00::5"), "rtsp://u:p@[fd00::5]:554/s");
    EXPECT_EQ(route("rtsp://cam/x", "cam"), "rtsp://cam/x");
    EXPECT_EQ(route("rtsp://cam/x", std::nullopt), "none");
    EXPECT_EQ(route("cam", "10.0.0.1"), "none");
}

TEST(StreamAddress, BehindARouterTheHostThatWasAskedStands) {
    EXPECT_EQ(ReachableStreamUri("rtsp://192.168.0.20:8554/x", "gate.example"), "rtsp://gate.example:8554/x");
    EXPECT_EQ(ReachableStreamUri("rtsp://192.168.0.20/x", "203.0.113.5"), "rtsp://203.0.113.5/x");
    EXPECT_EQ(ReachableStreamUri("rtsp://[fd00::5]:554/s", "192.168.1.2"), "rtsp://192.168.1.2:554/s");
    EXPECT_EQ(ReachableStreamUri("rtsp://192.168.0.20/x", "10.0.0.7"), "rtsp://10.0.0.7/x");
    for (const char* kept : {"rtsp://192.168.9.9/x", "rtsp://stream.example/x", "rtsp://203.0.113.9/x"})
        EXPECT_EQ(ReachableStreamUri(kept, "192.168.0.20"), kept) << "a recorder may name its cameras";
}

}  // namespace
}  // namespace norix
