#pragma once

// Keeps passwords out of the log.

#include <string>
#include <string_view>

namespace util {

/// The text with every secret in it replaced by "***":
/// - the password of a URL's user information: rtsp://user:***@host/
/// - values of keys ending in password, passwd, pwd or pass (any case, digits may follow), in query strings,
/// headers,
///   JSON and XML: password=***&x=1, "Password": "***", <Password>***</Password>
/// - Authorization headers, but for the scheme's name: Authorization: Digest ***
/// Empty secrets stay visible as empty.
///
/// Unescaped passwords are expected: they may hold '@', ':', '/', '?' or spaces. Where it isn't certain how
/// far a secret goes, more is taken rather than less: a URL with an '@' in its path loses what is before that
/// '@'. One case can't be told from a port and a query and is left alone: digits, '?', more, '@'
/// (http://user:12?3@host).
///
/// Pure; any thread. The time is that of a few passes over the text, whatever it holds.
std::string RedactSecrets(std::string_view text);

}  // namespace util
