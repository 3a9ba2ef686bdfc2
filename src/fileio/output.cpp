#include "fileio/output.h"

#include <QFileInfo>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

bool MemoryOutput::write(const char* data, qint64 size)
{
    const qint64 end = position_ + size;
    if (end > bytes_.size()) {
        // Pages come a few kilobytes at a time: room grows by doubling, not by each page.
        if (end > bytes_.capacity())
            bytes_.reserve(qsizetype(std::max(end, 2 * qint64(bytes_.capacity()))));
        const qsizetype old = bytes_.size();
        bytes_.resize(qsizetype(end));
        // A gap left by a seek past the end reads as zeros, as in a file.
        if (position_ > old)
            std::memset(bytes_.data() + old, 0, std::size_t(position_ - old));
    }
    std::memcpy(bytes_.data() + position_, data, std::size_t(size));
    position_ = end;
    return true;
}

bool MemoryOutput::seek(qint64 position)
{
    if (position < 0)
        return false;
    position_ = position;
    return true;
}

StreamedFile::StreamedFile(const QString& path) : path_(path), file_(path) {}

bool StreamedFile::open(QString* error)
{
    const QFileInfo target(path_);
    if (target.exists() && !target.isFile()) {
        *error = target.isDir() ? QStringLiteral("it is a folder")
                                : QStringLiteral("it is not a regular file (a device or a pipe)");
        return false;
    }
    // Unbuffered, so that the count written is what reached the file: a short write (a full
    // disk, a quota) returns a positive count and sets no error of the file's own.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file_.errorString();
        return false;
    }
    return true;
}

bool StreamedFile::write(const char* data, qint64 size)
{
    qint64 written = 0;
    // After a short write, writing the rest once more fails outright and gives the reason.
    for (int attempt = 0; attempt < 2 && written < size; ++attempt) {
        const qint64 count = file_.write(data + written, size - written);
        if (count < 0)
            break;
        written += count;
    }
    if (written == size)
        return true;
    error_ = file_.error() != QFileDevice::NoError
                 ? file_.errorString()
                 : QStringLiteral("The file could not be written completely");
    file_.cancelWriting();
    return false;
}

bool StreamedFile::seek(qint64 position)
{
    if (file_.seek(position))
        return true;
    error_ = file_.errorString();
    return false;
}

bool StreamedFile::commit(QString* error)
{
    if (!error_.isEmpty()) {
        *error = error_;
        return false;
    }
    // The new file takes the place of the old one as the old one was: same owner (which only
    // the owner's group members or root may give) and same permissions.
    struct stat old = {};
    if (::stat(QFile::encodeName(path_).constData(), &old) == 0) {
        const int handle = file_.handle();
        if (::fchown(handle, old.st_uid, old.st_gid) != 0 &&
            ::fchown(handle, uid_t(-1), old.st_gid) != 0) {
            // Not the user's to give away: the file stays the user's own.
        }
        if (::fchmod(handle, old.st_mode & 07777) != 0) {
            // The new file keeps the permissions it was made with.
        }
    }
    if (!file_.commit()) {
        *error = file_.errorString();
        return false;
    }
    return true;
}

QString StreamedFile::errorString() const
{
    return error_;
}

}  // namespace fileio
