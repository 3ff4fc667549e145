/*
 * A dialog that previews and then applies a rewrite of a Windows path prefix in the given
 * database. Every edit of either line edit re-runs planPathMapping and refills the list from
 * m_planned. The apply button hands that same m_planned to applyPathMapping, so it receives
 * exactly the plan last shown. Rows whose new path does not fit are shown marked and are left out
 * of the count. Apply is enabled only when at least one row fits, and cancel rejects without
 * calling applyPathMapping.
 */
#include "TFmappath.h"

#include "base/FunctionUnit.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

TFmappath::TFmappath(const QString& database, const QString& folder, QWidget* parent)
    : QDialog(parent), m_database(database) {
    setObjectName(QStringLiteral("TFmappath"));
    setWindowTitle(QStringLiteral("映射 Windows 路径"));
    resize(720, 420);

    edtfrom = new QLineEdit(this);
    edtfrom->setObjectName(QStringLiteral("edtfrom"));
    edtfrom->setPlaceholderText(QStringLiteral("例如 D:\\音乐\\"));
    // The target starts as the folder the caller proposes.
    edtto = new QLineEdit(folder, this);
    edtto->setObjectName(QStringLiteral("edtto"));
    btnbrowse = new QPushButton(QStringLiteral("浏览..."), this);
    btnbrowse->setObjectName(QStringLiteral("btnbrowse"));
    lvchanges = new QTreeWidget(this);
    lvchanges->setObjectName(QStringLiteral("lvchanges"));
    lvchanges->setRootIsDecorated(false);
    lvchanges->setHeaderLabels({QStringLiteral("表"), QStringLiteral("编号"),
                                QStringLiteral("原路径"), QStringLiteral("新路径")});
    lblcount = new QLabel(this);
    lblcount->setObjectName(QStringLiteral("lblcount"));
    btnapply = new QPushButton(QStringLiteral("替换"), this);
    btnapply->setObjectName(QStringLiteral("btnapply"));
    btncancel = new QPushButton(QStringLiteral("跳过"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Windows 路径前缀:"), this), 0, 0);
    grid->addWidget(edtfrom, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("换成 Linux 文件夹:"), this), 1, 0);
    grid->addWidget(edtto, 1, 1);
    grid->addWidget(btnbrowse, 1, 2);
    grid->addWidget(lvchanges, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblcount, 1);
    buttons->addWidget(btnapply);
    buttons->addWidget(btncancel);
    grid->addLayout(buttons, 3, 0, 1, 3);

    // Both fields re-plan on each keystroke, so the preview always matches the current text.
    connect(edtfrom, &QLineEdit::textChanged, this, &TFmappath::replan);
    connect(edtto, &QLineEdit::textChanged, this, &TFmappath::replan);
    connect(btnbrowse, &QPushButton::clicked, this, [this] {
        // The browser opens at the current target; an empty result means it was cancelled, and the
        // text stays.
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), edtto->text());
        if (!chosen.isEmpty())
            edtto->setText(chosen);
    });
    connect(btnapply, &QPushButton::clicked, this, &TFmappath::btnapplyClick);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the connections so that the list, the count and the apply button's state are
    // ready for the starting values.
    replan();
}

void TFmappath::replan() {
    QString why;
    m_planned = planPathMapping(m_database, edtfrom->text(), edtto->text(), &why);
    lvchanges->clear();
    int fitting = 0;
    for (const PathChange& c : m_planned) {
        auto* item = new QTreeWidgetItem(lvchanges);
        // Rows from the table "filelist" get one label; rows from any other table get the other.
        item->setText(0, c.table == QLatin1String("filelist") ? QStringLiteral("音乐列表")
                                                              : QStringLiteral("铃声"));
        item->setText(1, QString::number(c.id));
        item->setText(2, c.before);
        // A row that does not fit still shows its new path, with a marker in front of it.
        item->setText(3, c.fits ? c.after : QStringLiteral("(太长,不改) ") + c.after);
        // The bool adds 1 or 0, so fitting counts only the rows that fit.
        fitting += c.fits;
    }
    // Sized after the fill so that the columns match the longest paths.
    lvchanges->header()->resizeSections(QHeaderView::ResizeToContents);
    lblcount->setText(QStringLiteral("将修改 %1 处").arg(fitting));
    btnapply->setEnabled(fitting > 0);
}

void TFmappath::btnapplyClick() {
    QString why;
    // On failure, the error is reported and the dialog stays open, so the user can change the
    // fields or skip; only success accepts.
    if (!applyPathMapping(m_database, m_planned, &why)) {
        reporterror(why);
        return;
    }
    accept();
}
