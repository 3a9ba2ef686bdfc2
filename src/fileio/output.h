#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringView>

namespace fileio {

// Where a file's bytes go as they are made: memory, or a file being written. Writing past the
// end grows it; a seek may go back to rewrite a header.
class Output
{
public:
    virtual ~Output() = default;
    // False when not every byte could be written.
    virtual bool write(const char* data, qint64 size) = 0;
    virtual bool seek(qint64 position) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 size() const = 0;
};

class MemoryOutput final : public Output
{
public:
    bool write(const char* data, qint64 size) override;
    bool seek(qint64 position) override;
    qint64 position() const override { return position_; }
    qint64 size() const override { return bytes_.size(); }
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
    qint64 position_ = 0;
};

// A file written piece by piece that replaces the one at its path only once it is whole and
// synced (commit), keeping that file's owner and permissions where the user may; until then,
// and whenever anything fails, the earlier file stays as it was. A path that names something
// other than a regular file (a device, a pipe, a folder) is refused, never replaced.
class StreamedFile final : public Output
{
public:
    explicit StreamedFile(const QString& path);
    // False, with the reason in error, when the path cannot be written.
    bool open(QString* error);
    bool write(const char* data, qint64 size) override;
    bool seek(qint64 position) override;
    qint64 position() const override { return file_.pos(); }
    qint64 size() const override { return file_.size(); }
    // Puts the file in place; false, with the reason, when it could not be.
    bool commit(QString* error);
    // Why the last write or seek failed.
    QString errorString() const;

private:
    QString path_;
    QSaveFile file_;
    QString error_;
};

}  // namespace fileio
