#include "foundation/api/MultipartForm.h"

#include <QUuid>

namespace ostrane {

namespace {

/// A name inside a quoted header parameter: a double quote would end it and a line break would
/// start a header of the sender's choosing.
QByteArray clean(const QString &text)
{
    QString out = text;
    out.replace(u'"', u'\'');
    out.remove(u'\r');
    out.remove(u'\n');
    return out.toUtf8();
}

void writeLine(QByteArray &body, const QByteArray &line)
{
    body += line;
    body += "\r\n";
}

} // namespace

QByteArray MultipartForm::body() const
{
    const QByteArray delimiter = "--" + boundary.toUtf8();
    QByteArray body;
    for (const auto &[name, value] : fields) {
        writeLine(body, delimiter);
        writeLine(body, "Content-Disposition: form-data; name=\"" + clean(name) + '"');
        writeLine(body, {});
        writeLine(body, value.toUtf8());
    }
    for (const File &file : files) {
        writeLine(body, delimiter);
        writeLine(body,
                  "Content-Disposition: form-data; name=\"" + clean(file.field) + "\"; filename=\""
                      + clean(file.filename) + '"');
        writeLine(body, "Content-Type: " + file.mimeType.toUtf8());
        writeLine(body, {});
        writeLine(body, file.data);
    }
    writeLine(body, delimiter + "--");
    return body;
}

QString MultipartForm::newBoundary()
{
    return QStringLiteral("Dunmarra-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace ostrane
