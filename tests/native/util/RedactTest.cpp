#include "util/Redact.h"

#include <gtest/gtest.h>

#include <string>

namespace util {
namespace {

struct Case {
    const char* text;
    const char* redacted;
};

TEST(Redact, HidesPasswordsInUrls) {
    const Case cases[] = {
        {"rtsp://user:pw@host", "rtsp://user:***@host"},
        {"url = rtsp://user:pw@host:554/live?x=1 (TCP)", "url = rtsp://user:***@host:554/live?x=1 (TCP)"},
        {"rtsp://user:p@ss@host/", "rtsp://user:***@host/"},
        {"rtsp://user:p:w@host/", "rtsp://user:***@host/"},
        {"rtsp://user:p%40w@host/", "rtsp://user:***@host/"},
        {"rtsp://user:@@host/", "rtsp://user:***@host/"},
        {"rtsp://user:p/w@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:12/34@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:a@b/c@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:p?w@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:p#w@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:/pw@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:my pw@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:p\"w@host/live", "rtsp://user:***@host/live"},
        {"rtsp://user:pw@[fe80::1]:554/", "rtsp://user:***@[fe80::1]:554/"},
        {"rtsp://:pw@host", "rtsp://:***@host"},
        {"http://a:b@h1/ rtsp://c:d@h2", "http://a:***@h1/ rtsp://c:***@h2"},
        {"http://a:b@h1,rtsp://c:d@h2", "http://a:***@h1,rtsp://c:***@h2"},
        {"http://h1:80/a\nrtsp://c:d@h2", "http://h1:80/a\nrtsp://c:***@h2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactSecrets(c.text), c.redacted);
}

TEST(Redact, LeavesHarmlessTextsAlone) {
    for (const std::string text : {"",
                                   "://",
                                   "rtsp://",
                                   "rtsp://@",
                                   "rtsp://user@host/",
                                   "rtsp://user:@host/",
                                   "rtsp://host:554/live",
                                   "rtsp://[fe80::1]:554/a@b",
                                   "http://host:80/x?mail=a@b.c",
                                   "http://host/x?t=10:30&mail=a@b.c",
                                   "http://h:80/ mail to a@b",
                                   "<Uri>http://h:80/</Uri><Mail>a@b</Mail>",
                                   "bypass=1&compass=2&passive=3",
                                   "username=admin&password=",
                                   "password",
                                   "pass",
                                   "forward=1",
                                   "WWW-Authenticate: Digest realm=\"x\"",
                                   "12:30:01 a@b",
                                   "Authorization:",
                                   "Authorization:\r\nHost: h"}) {
        EXPECT_EQ(RedactSecrets(text), text);
    }
}

TEST(Redact, HidesValuesOfKeys) {
    const Case cases[] = {
        {"user=admin&password=secret&x=1", "user=admin&password=***&x=1"},
        {"/cgi?pwd=secret", "/cgi?pwd=***"},
        {"PWD=a,b;c#d HTTP/1.1", "PWD=*** HTTP/1.1"},
        {"pass=1&passwd=2&Password3=4", "pass=***&passwd=***&Password3=***"},
        {"UserPassword = secret next", "UserPassword = *** next"},
        {"password=\"my secret\" x=1", "password=\"***\" x=1"},
        {"password: my secret\r\nHost: h", "password: ***\r\nHost: h"},
        {R"({"user":"u","password" : "a\"b","x":1})", R"({"user":"u","password" : "***","x":1})"},
        {"<User>u</User><Password>secret</Password>", "<User>u</User><Password>***</Password>"},
        {"<w:Password Type=\"x#PasswordDigest\">secret</w:Password>",
         "<w:Password Type=\"x#PasswordDigest\">***</w:Password>"},
        {"password=rtsp://user:p w@host", "password=***@host"},
        {"http://u:p@h/?password=x@y", "http://u:***@h/?password=***"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactSecrets(c.text), c.redacted);
}

TEST(Redact, HidesCredentialsInHeaders) {
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nAuthorization: Basic dTpw\r\nHost: h\r\n",
         "GET / HTTP/1.1\r\nAuthorization: Basic ***\r\nHost: h\r\n"},
        {"authorization:Digest username=\"u\", response=\"0123\"\r\n", "authorization:Digest ***\r\n"},
        {"Proxy-Authorization: token\n", "Proxy-Authorization: ***\n"},
        {"Authorization: Digest a=\"1\",\r\n response=\"0123\"\r\nHost: h",
         "Authorization: Digest ***\r\nHost: h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedactSecrets(c.text), c.redacted);
}

// A camera chooses what it answers: no reply may hold up the thread that logs it.
TEST(Redact, TakesLinearTimeOnHostileTexts) {
    for (const std::string part : {"://", "a://b:c", "password", "pass:", "pass=\"", "authorization:x ",
                                   "pwd>", "pwd   ", "a://b:c@", "password=\\\""}) {
        std::string text;
        while (text.size() < 1'000'000)
            text += part;
        EXPECT_LE(RedactSecrets(text).size(), 2 * text.size()) << part;
    }
}

}  // namespace
}  // namespace util
