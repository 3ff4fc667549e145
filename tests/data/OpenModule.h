#pragma once

#include "data/TDM.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

// The data module opened on a fresh copy of the template, with every message
// recorded.
class OpenModule : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.copyTemplate());
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->open());
        ASSERT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    }
    void TearDown() override { dm.reset(); }

    // Runs a statement on the module's connection; the first column of the
    // first row, if any.
    QVariant sql(const QString& statement, const QVariantMap& params = {}) {
        QSqlQuery q(dm->connection());
        q.prepare(statement);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec()) {
            ADD_FAILURE() << statement.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.next() ? q.value(0) : QVariant();
    }

    // An entry of timetable t, accepted by the entry rule; returns its id.
    int addEntry(const QString& t, const QString& name, const QString& playtime,
                 std::optional<int> id = std::nullopt) {
        QVariantMap p{{"t", t},        {"n", name}, {"p", playtime},
                      {"e", playtime}, {"v", 80},   {"id", id ? QVariant(*id) : QVariant()}};
        sql("insert into sch_det (id, scheduling, name, playtime, endtime, voice, Monday) "
            "values (:id, :t, :n, :p, :e, :v, -1)",
            p);
        return sql("select max(id) from sch_det where name=:n", {{"n", name}}).toInt();
    }

    ScriptedPrompter prompts;
    TempFolder folder;
    std::unique_ptr<TDM> dm;
};
