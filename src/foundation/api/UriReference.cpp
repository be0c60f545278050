/*
 * Splits a reference by cutting off the fragment, the query, the scheme and the authority in turn;
 * the path is what remains. Each part is checked against the characters it may hold before it is
 * stored, and splitAuthority does the same for user info, host and port. The order matters: a
 * fragment may hold "?", and both it and the query may hold ":" and "/", which would mislead the
 * later searches. A failure at any step gives none, so a half-filled result never reaches the
 * caller.
 */
#include "foundation/api/UriReference.h"

namespace ostrane {

namespace {

bool isAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreserved(QChar c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isSubDelimiter(QChar c)
{
    return QStringView(u"!$&'()*+,;=").contains(c);
}

/// True when every character is unreserved, a sub-delimiter, one of extra, or part of a
/// well-formed percent escape.
bool consistsOf(QStringView text, QStringView extra)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // The bound keeps both digit reads inside the text: "%4" has size 2, so 0 + 2 fails at
            // once.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelimiter(c) && !extra.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isScheme(QStringView text)
{
    if (text.isEmpty() || !isAlpha(text.front()))
        return false;
    for (QChar c : text) {
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

bool splitAuthority(QStringView authority, UriReference &out)
{
    // The first "@" ends the user info; in "a@b@c" the second stays in the host, where consistsOf
    // refuses it.
    const qsizetype at = authority.indexOf(u'@');
    if (at >= 0) {
        const QStringView userInfo = authority.left(at);
        if (!consistsOf(userInfo, u":"))
            return false;
        out.userInfo = userInfo.toString();
        authority = authority.mid(at + 1);
    }
    QStringView host = authority;
    QStringView port;
    bool hasPort = false;
    // An IPv6 literal has colons of its own, so the port is looked for only after the bracket:
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return false;
        host = authority.left(close + 1);
        const QStringView rest = authority.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            hasPort = true;
            port = rest.mid(1);
        }
        // The literal itself is checked by QUrl when the address is rebuilt.
        for (QChar c : host.mid(1, host.size() - 2)) {
            if (!isHexDigit(c) && c != u':' && c != u'.' && c != u'v' && c != u'V')
                return false;
        }
    } else {
        // Only one colon can pass: "a:b:80" leaves "a:b" as the host, and the check below refuses
        // its colon.
        const qsizetype colon = authority.lastIndexOf(u':');
        if (colon >= 0) {
            host = authority.left(colon);
            hasPort = true;
            port = authority.mid(colon + 1);
        }
        if (!consistsOf(host, {}))
            return false;
    }
    for (QChar c : port) {
        if (!isDigit(c))
            return false;
    }
    // The length test comes first and keeps toInt within 99999, far from overflow; "65536" is
    // refused by value and "000080" by length.
    if (port.size() > 5 || (!port.isEmpty() && port.toInt() > 65535))
        return false;
    out.host = host.toString();
    // "h:" is accepted but leaves port unset, the same as "h".
    if (hasPort && !port.isEmpty())
        out.port = port.toString();
    return true;
}

} // namespace

std::optional<UriReference> UriReference::split(QStringView text)
{
    UriReference out;
    if (const qsizetype hash = text.indexOf(u'#'); hash >= 0) {
        const QStringView fragment = text.mid(hash + 1);
        if (!consistsOf(fragment, u":@/?"))
            return std::nullopt;
        out.fragment = fragment.toString();
        text = text.left(hash);
    }
    if (const qsizetype question = text.indexOf(u'?'); question >= 0) {
        const QStringView query = text.mid(question + 1);
        if (!consistsOf(query, u":@/?"))
            return std::nullopt;
        out.query = query.toString();
        text = text.left(question);
    }
    const qsizetype colon = text.indexOf(u':');
    const qsizetype slash = text.indexOf(u'/');
    // "a/b:c" has its colon after a slash and stays a path, while "1a:b" is refused because a
    // scheme starts with a letter.
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        // A colon in the first segment makes it a scheme; a relative path may not hold one there.
        const QStringView scheme = text.left(colon);
        if (!isScheme(scheme))
            return std::nullopt;
        out.scheme = scheme.toString();
        text = text.mid(colon + 1);
    }
    if (text.startsWith(u"//")) {
        text = text.mid(2);
        const qsizetype end = text.indexOf(u'/');
        const QStringView authority = end < 0 ? text : text.left(end);
        out.hasAuthority = true;
        if (!splitAuthority(authority, out))
            return std::nullopt;
        // After an authority the path is either empty or starts with a slash.
        text = end < 0 ? QStringView() : text.mid(end);
    }
    if (!consistsOf(text, u":@/"))
        return std::nullopt;
    out.path = text.toString();
    return out;
}

} // namespace ostrane
