/*
 * Reads a Jet 4.0 file whole into a jet::Database through libmdb. read() checks the version byte
 * and that the size is whole pages before opening, sets libmdb's date, bind-size and boolean
 * formats, then walks the catalog and reads every user table. readTable binds one buffer per
 * column, converts each fetched field by its Kind, and fails when fewer rows come out than the
 * table definition counts.
 */
#include "JetReader.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <memory>
#include <vector>

namespace jet {

namespace {

// A file whose length is not a multiple of this is rejected as truncated before libmdb opens it.
constexpr qint64 PageSize = 4096;
// Large enough for any memo the Windows edition wrote; longer values would be
// cut by libmdb.
constexpr size_t BindSize = 64 * 1024;

// Money and numeric columns become doubles; any type not listed, binary and OLE included, is Other
// and is not carried over.
Kind kindOf(int type) {
    switch (type) {
    case MDB_BOOL:
        return Kind::Boolean;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return Kind::Integer;
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC:
        return Kind::Real;
    case MDB_TEXT:
    case MDB_MEMO:
        return Kind::Text;
    case MDB_DATETIME:
        return Kind::DateTime;
    default:
        return Kind::Other;
    }
}

// Only used for Other columns; an unnamed code shows as at least two hex digits, so 26 gives 0x1a.
QString typeName(int type) {
    switch (type) {
    case MDB_BINARY:
        return QStringLiteral("Binary");
    case MDB_OLE:
        return QStringLiteral("OLE");
    case MDB_REPID:
        return QStringLiteral("Replication ID");
    case MDB_COMPLEX:
        return QStringLiteral("Complex");
    default:
        return QStringLiteral("0x%1").arg(type, 2, 16, QLatin1Char('0'));
    }
}

// The text here is libmdb's formatting as set in read(): booleans as numbers and dates in the
// format given there. A failed number parse yields 0.
QVariant value(Kind kind, const char* text, int len) {
    // libmdb gives a null field (and a zero-length text) as length 0.
    if (len <= 0)
        return {};
    const QByteArray bytes(text, len);
    switch (kind) {
    case Kind::Boolean:
        // Any text but "0" is true and comes out as -1.
        return bytes.trimmed() == "0" ? 0 : -1;
    case Kind::Integer:
        return bytes.trimmed().toLongLong();
    case Kind::Real:
        return bytes.trimmed().toDouble();
    case Kind::DateTime: {
        // The program stores a date as "yyyy-mm-dd" and compares it with
        // today's text: a midnight time is dropped.
        QString s = QString::fromUtf8(bytes).trimmed();
        if (s.endsWith(QLatin1String(" 00:00:00")))
            s.chop(9);
        return s;
    }
    case Kind::Text:
        return QString::fromUtf8(bytes);
    case Kind::Other:
        break;
    }
    return {};
}

// Deleters so the handle and the table definition are freed on every return path.
struct Closer {
    void operator()(MdbHandle* m) const { mdb_close(m); }
};
struct TableFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

bool readTable(MdbCatalogEntry* entry, Table* out, QString* why) {
    const QString name = QString::fromUtf8(entry->object_name);
    std::unique_ptr<MdbTableDef, TableFree> table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get())) {
        *why = QStringLiteral("表 %1 无法读出,文件已损坏").arg(name);
        return false;
    }
    out->name = name;
    const unsigned n = table->num_cols;
    // One buffer per column, a byte longer than the bind size read() sets; lengths receives each
    // field's length on every fetch.
    std::vector<std::vector<char>> buffers(n, std::vector<char>(BindSize + 1));
    std::vector<int> lengths(n, 0);
    // Rewound before binding and fetching so the scan starts at the first row.
    mdb_rewind_table(table.get());
    for (unsigned i = 0; i < n; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        const Kind kind = kindOf(col->col_type);
        out->columns << Column{QString::fromUtf8(col->name), kind,
                               kind == Kind::Other ? typeName(col->col_type) : QString()};
        // libmdb numbers columns from 1.
        mdb_bind_column(table.get(), int(i) + 1, buffers[i].data(), &lengths[i]);
    }
    // Each fetch overwrites the bound buffers, so every field is converted before the next fetch.
    while (mdb_fetch_row(table.get())) {
        QVariantList row;
        row.reserve(int(n));
        for (unsigned i = 0; i < n; ++i)
            row << value(out->columns[int(i)].kind, buffers[i].data(), lengths[i]);
        out->rows << row;
    }
    // A page lost at the end of a truncated file ends the scan early and
    // silently; the table definition still knows how many rows it holds.
    if (unsigned(out->rows.size()) != table->num_rows) {
        *why = QStringLiteral("表 %1 应有 %2 行,只读出 %3 行,文件已损坏")
                   .arg(name)
                   .arg(table->num_rows)
                   .arg(out->rows.size());
        return false;
    }
    return true;
}

} // namespace

const Table* Database::table(const QString& name) const {
    for (const Table& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Looks only at the first 0x15 bytes: four fixed bytes, then the engine name at offset 4. The
// version byte at 0x14 is left for read().
bool isJet(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(0x15);
    return head.size() == 0x15 && head.startsWith(QByteArray("\0\1\0\0", 4)) &&
           (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

std::optional<Database> read(const QString& path, QString* why) {
    QString ignored;
    if (!why)
        why = &ignored;
    const QFileInfo info(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return std::nullopt;
    }
    const QByteArray head = f.read(0x15);
    f.close();
    // The byte at 0x14 holds the format version; only MDB_VER_JET4 is accepted.
    if (head.size() < 0x15 || head.at(0x14) != MDB_VER_JET4) {
        *why = QStringLiteral("不是 Jet 4.0 格式的数据库");
        return std::nullopt;
    }
    if (info.size() % PageSize != 0) {
        *why = QStringLiteral("文件不完整(长度不是整页),已损坏");
        return std::nullopt;
    }

    std::unique_ptr<MdbHandle, Closer> mdb(
        mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb) {
        *why = QStringLiteral("文件无法作为数据库打开");
        return std::nullopt;
    }
    // These settings shape what value() parses: the date format makes a midnight end in "
    // 00:00:00", numeric booleans let "0" mean false, and the bind size lets a memo up to BindSize
    // come through whole.
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_bind_size(mdb.get(), BindSize);
    mdb_set_boolean_fmt_numbers(mdb.get());
    GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog) {
        // An encrypted file whose key libmdb cannot use ends here as well.
        *why = QStringLiteral("读不出表的目录,文件已损坏或已加密");
        return std::nullopt;
    }
    Database db;
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        // Entries that are not tables, and system tables, are skipped.
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        Table t;
        // One unreadable table fails the whole read; no partial database is returned.
        if (!readTable(entry, &t, why))
            return std::nullopt;
        db.tables << t;
    }
    return db;
}

} // namespace jet
