#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// A schedule database of the Windows edition: a Jet 4.0 (Access 2000) file,
// read whole into memory with libmdb. Nothing is ever written to the file.
namespace jet {

// How a column's values come out of the file.
enum class Kind {
    Boolean,  // -1 or 0, as Belvora stores Yes/No
    Integer,  // qint64
    Real,     // double
    Text,     // QString (Text and Memo)
    DateTime, // QString "yyyy-mm-dd", with " hh:nn:ss" when the time is not midnight
    Other,    // binary, OLE, replication ids: not carried over
};

struct Column {
    QString name;
    Kind kind = Kind::Other;
    QString typeName; // the Jet type, for messages
};

struct Table {
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows; // a null QVariant for an empty field
};

struct Database {
    QList<Table> tables;
    const Table* table(const QString& name) const; // names compared without case
};

// True when the file begins like a Jet or Access database (of any version:
// read() takes only Jet 4.0 and says so for the others).
bool isJet(const QString& path);

// Reads every user table with every row. A damaged file (truncated, a page
// that cannot be read, fewer rows than its tables count) or one libmdb
// cannot decode gives nothing and the reason in *why.
std::optional<Database> read(const QString& path, QString* why);

} // namespace jet
