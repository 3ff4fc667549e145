#pragma once

#include "BellLogModel.h"

#include <QDialog>
#include <functional>

class BellLog;
class QDateEdit;
class QPushButton;
class QTableView;

// "打铃记录": the bell log of a span of days, read-only, and its export to a
// CSV file. Every showing lists the days the date fields hold.
class TFbelllog : public QDialog {
    Q_OBJECT
  public:
    // Asks where to save, suggesting a file name; empty when cancelled.
    using SaveChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    explicit TFbelllog(BellLog& log, QWidget* parent = nullptr);

    // Replaces the save dialog (tests).
    void setSaveChooser(SaveChooser choose) { m_choose = std::move(choose); }

    void queryClick();  // "查询": lists the days between the two dates
    void exportClick(); // "导出CSV": saves what is listed

    const BellLogModel& model() const { return m_model; }

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    BellLog& m_log;
    BellLogModel m_model;
    SaveChooser m_choose;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QTableView* m_grid = nullptr;
    // The days of the list shown, for the suggested file name.
    QDate m_shownFrom, m_shownTo;
};
