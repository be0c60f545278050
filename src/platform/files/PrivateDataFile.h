#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrane {

/// One file of the person's own words (what they wrote and the app could not send yet) in the
/// app's data folder: a folder of its own that only the person can open, and a file that only
/// they can read, written whole or not at all. A value; main thread.
class PrivateDataFile
{
public:
    /// The file `fileName` in the folder `folderName` of the app's data folder. A name that is
    /// not a plain file name (empty, a separator, a leading dot) gives a file that holds nothing
    /// and takes nothing.
    PrivateDataFile(const QString &folderName, const QString &fileName);

    /// Empty for a file that takes nothing.
    QString path() const { return m_path; }
    /// The file's bytes; none when there is no such file or it cannot be read.
    std::optional<QByteArray> read() const;
    /// Replaces the file's bytes; false (with the reason logged) when they could not be stored.
    bool write(const QByteArray &bytes) const;
    void remove() const;

    /// Whether `name` can name a file in a folder: letters, digits, '.', '-' and '_', not
    /// starting with a dot.
    static bool isPlainName(const QString &name);

private:
    QString m_folder;
    QString m_path;
};

} // namespace ostrane
