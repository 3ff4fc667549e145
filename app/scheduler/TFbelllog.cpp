/*
 * Builds the bell log dialog: two date fields, a read-only table over a BellLogModel, and buttons
 * to query, export and close. A query loads the log's records between the two dates into the model
 * and remembers that span. An export writes exactly the model's current records to a CSV file at
 * the path returned by the replaceable save chooser. Every showing, except a restore by the window
 * system, reruns the query.
 */
#include "TFbelllog.h"

#include "BellLog.h"
#include "base/Clock.h"
#include "base/FunctionUnit.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both date fields start on the app clock's today, so a first showing lists only today's records.
QDateEdit* dateField(QWidget* parent, const char* name) {
    auto* edit = new QDateEdit(appclock().now().date(), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, a button that gets focus does not become the dialog's default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFbelllog::TFbelllog(BellLog& log, QWidget* parent) : QDialog(parent), m_log(log) {
    setWindowTitle(QStringLiteral("打铃记录"));
    resize(760, 480);
    // The default chooser runs a modal save dialog. An empty result, as on cancel, makes
    // exportClick() return without writing.
    m_choose = [](QWidget* parent, const QString& suggested) {
        QFileDialog dialog(parent, QStringLiteral("导出CSV"), QString(),
                           QStringLiteral("CSV 文件 (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(suggested);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };

    m_from = dateField(this, "dateFrom");
    m_to = dateField(this, "dateTo");
    // Until a query runs, the suggested export name uses today for both ends of the span.
    m_shownFrom = m_shownTo = m_from->date();
    QPushButton* query = button(this, "queryButton", QStringLiteral("查询"));
    QPushButton* save = button(this, "exportButton", QStringLiteral("导出CSV"));
    QPushButton* close = button(this, "closeButton", QStringLiteral("关闭"));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(&m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {90, 70, 110, 130, 200, 60};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_grid->setColumnWidth(c, widths[c]);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    top->addWidget(query);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(save);
    bottom->addWidget(close);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(m_grid);
    all->addLayout(bottom);

    connect(query, &QPushButton::clicked, this, &TFbelllog::queryClick);
    connect(save, &QPushButton::clicked, this, &TFbelllog::exportClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// A non-spontaneous show comes from the program calling show() or exec(); a spontaneous one comes
// from the window system.
void TFbelllog::showEvent(QShowEvent* e) {
    // A window restored from the task bar keeps its list.
    if (!e->spontaneous())
        queryClick();
    QDialog::showEvent(e);
}

void TFbelllog::queryClick() {
    // Either order of the dates means the days between them.
    m_shownFrom = std::min(m_from->date(), m_to->date());
    m_shownTo = std::max(m_from->date(), m_to->date());
    // The remembered span is the one actually queried. Editing the date fields afterwards, without
    // a new query, leaves the export name and the exported records unchanged.
    m_model.setRecords(m_log.recordsBetween(m_shownFrom, m_shownTo));
}

void TFbelllog::exportClick() {
    const QString suggested = QStringLiteral("打铃记录-%1-%2.csv")
                                  .arg(m_shownFrom.toString(QStringLiteral("yyyy-MM-dd")),
                                       m_shownTo.toString(QStringLiteral("yyyy-MM-dd")));
    const QString path = m_choose(this, suggested);
    if (path.isEmpty())
        return;
    QString error;
    // The warning names the path first, then the error text that writeCsv filled in.
    if (!BellLog::writeCsv(path, m_model.records(), &error))
        showwarn(QStringLiteral("不能保存文件 %1：%2").arg(path, error));
}
