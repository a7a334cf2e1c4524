// What is asked, what is made of the answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Streams.h"
#include "include/HTTP/HttpDialogue.h"

namespace http_test {
namespace {

using namespace norix::http;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using Next = HttpDialogue::Next;

norix::HttpStreamRequest Camera() {
    norix::HttpStreamRequest request;
    request.host = "camera";
    request.port = 8080;
    request.path = "/kest-cgi/mjpeg.cgi?channel=1&stream=2";
    request.user = "Mufasa";
    request.password = "Circle of Life";
    request.headers = "x-extra: 1\r\n";
    return request;
}

ReplyHead Reply(const std::string& lines) {
    return ParseHead("HTTP/1.1 " + lines + "\r\n\r\n").value();
}

struct Asking : HttpDialogue {
    explicit Asking(Media media = Media::Pictures, norix::HttpStreamRequest request = Camera())
        : HttpDialogue(std::move(request), media, "c0ffee", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ") {}
};

TEST(Dialogue, AsksWithoutCredentialsFirst) {
    const Asking asking;
    EXPECT_THAT(asking.Request(),
                StartsWith("GET /kest-cgi/mjpeg.cgi?channel=1&stream=2 HTTP/1.1\r\nHost: camera:8080\r\n"));
    EXPECT_THAT(asking.Request(), HasSubstr("\r\nx-sessioncookie: c0ffee\r\n"));
    EXPECT_THAT(asking.Request(), testing::EndsWith("\r\nx-extra: 1\r\n\r\n"));
    EXPECT_THAT(asking.Request(), Not(HasSubstr("Authorization")));
    norix::HttpStreamRequest bad = Camera();
    bad.path = "/a HTTP/1.1\r\nHost: b";
    EXPECT_FALSE(Asking(HttpDialogue::Media::Sound, bad).Valid());
}

TEST(Dialogue, TheBestChallengeIsAnsweredOnce) {
    Asking asking;
    const ReplyHead challenge = Reply(
        "401 No\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n"
        "WWW-Authenticate: Digest realm=\"cam\", nonce=\"n\", qop=\"auth\", algorithm=MD5, Digest "
        "realm=\"cam\", "
        "nonce=\"n\", qop=\"auth\", algorithm=SHA-256");
    EXPECT_EQ(asking.Take(challenge), Next::AskAgain);
    EXPECT_THAT(asking.Request(), HasSubstr("Authorization: Digest username=\"Mufasa\", realm=\"cam\""));
    EXPECT_THAT(asking.Request(), HasSubstr("algorithm=SHA-256"));
    EXPECT_EQ(asking.Take(challenge), Next::Refused);
    EXPECT_THAT(asking.Reason(), Not(HasSubstr("Circle")));

    Asking basic;
    EXPECT_EQ(basic.Take(Reply("401 No\r\nWWW-Authenticate: Basic realm=\"cam\"")), Next::AskAgain);
    EXPECT_THAT(basic.Request(), HasSubstr("Authorization: Basic TXVmYXNhOkNpcmNsZSBvZiBMaWZl\r\n"));
    EXPECT_EQ(Asking().Take(Reply("401 No\r\nWWW-Authenticate: Negotiate")), Next::Refused);
    norix::HttpStreamRequest nobody = Camera();
    nobody.user.clear();
    EXPECT_EQ(Asking(HttpDialogue::Media::Sound, nobody).Take(challenge), Next::Refused);
}

TEST(Dialogue, ANameIsReachedAtTheAddressThatWasCheckedForItAndStaysTheName) {
    norix::HttpStreamRequest request = Camera();
    request.connectTo = "192.0.2.5";
    request.route = [](const std::string& host) {
        return host == "camera" ? std::optional<std::string>("192.0.2.5") : std::nullopt;
    };
    Asking asking(HttpDialogue::Media::Pictures, request);
    for (const char* path : {"/moved", "/again"}) {
        EXPECT_EQ(asking.Take(Reply("401 No\r\nWWW-Authenticate: Basic realm=\"cam\"")), Next::AskAgain);
        EXPECT_EQ(asking.Take(Reply(std::string("302 Moved\r\nLocation: http://camera:8080") + path)),
                  Next::AskAgain);
        EXPECT_THAT(asking.Request(), HasSubstr(std::string(path) + " HTTP/1.1\r\nHost: camera:8080\r\n"));
        EXPECT_EQ(asking.ConnectTo(), "192.0.2.5");
    }
    EXPECT_EQ(asking.Take(Reply("302 Moved\r\nLocation: http://192.0.2.9/")), Next::Refused);
}

TEST(Dialogue, OnlyMediaIsAStream) {
    using enum HttpDialogue::Media;
    struct Case {
        const char* field;
        bool pictures;
        bool sound;
    };
    for (const Case& c : {Case{"Content-Type: Multipart/X-Mixed-Replace;boundary=x", true, false},
                          Case{"Content-Type: image/jpeg", true, false},
                          Case{"Content-Type: application/octet-stream", true, true},
                          Case{"Content-Type: audio/x-mulaw; rate=8000", false, true},
                          Case{"Content-Type: text/html", false, false}, Case{"X: no type", true, true},
                          Case{"Content-Encoding: gzip", false, false}}) {
        const ReplyHead reply = Reply(std::string("200 OK\r\n") + c.field);
        EXPECT_EQ(Asking(Pictures).Take(reply) == Next::Stream, c.pictures) << c.field;
        EXPECT_EQ(Asking(Sound).Take(reply) == Next::Stream, c.sound) << c.field;
    }
    EXPECT_EQ(Asking().Take(Reply("404 Not Found")), Next::Refused);

    Asking own, given;
    EXPECT_EQ(own.Take(Reply("200 OK")), Next::Stream);
    EXPECT_EQ(own.SessionCookie(), "c0ffee");
    EXPECT_EQ(given.Take(Reply("200 OK\r\nX-SessionCookie: beef")), Next::Stream);
    EXPECT_EQ(given.SessionCookie(), "beef");
}

}  // namespace
}  // namespace http_test
