#pragma once
// The ROI Measurements window as the tests drive it: the application seams answered by the test,
// and small readers of its tables and files.

#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSRoiMeasurementsDlg.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QStringList>
#include <QTableWidget>

/// The window with the application seams answered by the test.
class TestWindow : public CHXSROIMeasurementsDlg {
public:
    TestWindow() : CHXSROIMeasurementsDlg(nullptr, "ROI Measurements Window", Qt::Window) {}
    using CHXSROIMeasurementsDlg::languageChange;

    QString unit = QStringLiteral("Counts");
    int measureRequests = 0;
    bool datasetsLoaded = true;
    QString exportName;
    QString exportFilter;
    /// The plot export: the file chosen, the file dialog's status, the failures reported.
    QString graphicsName;
    int graphicsStatus = 0;
    QList<int> exportFailures;

protected:
    QString globalMeasurementUnit() const override { return unit; }
    void requestMeasurements() override { ++measureRequests; }
    bool anyDatasetLoaded() const override { return datasetsLoaded; }
    QString askExportFileName(const QString&, QString* pstrFilter) override
    {
        *pstrFilter = exportFilter;
        return exportName;
    }
    int askGraphicsFileName(QString& name, const QStringList&, const QStringList&) override
    {
        name = graphicsName;
        return graphicsStatus;
    }
    void reportExportFailure(int status) override { exportFailures << status; }
};

/// The header texts of \a table in visual order, simplified.
inline QStringList visualHeaders(QTableWidget* table)
{
    QStringList headers;
    QHeaderView* header = table->horizontalHeader();
    for (int v = 0; v < table->columnCount(); ++v)
        headers << table->horizontalHeaderItem(header->logicalIndex(v))->text().simplified();
    return headers;
}

inline QStringList tabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

inline QString heading(int id)
{
    return gsRoiMeasurements[id].strColumnName.simplified();
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


/// The texts of a list widget, top to bottom.
inline QStringList items(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

/// The texts of a combo box, top to bottom.
inline QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

/// Adds user \a name, makes it the active user and creates the parent of its ROI folder; returns
/// the ROI folder.
inline QString makeActiveMeasurementUser(const QString& name)
{
    CHXPreference::loadPreferences();
    CPLPreferenceManager* users = CHXPreference::getPreferenceManager();
    users->addUser(name, QString());
    users->setActiveUser(static_cast<unsigned int>(users->getUserIndex(name)));
    QString folder;
    CHXPreference::getActiveUser()->getRoiFolderForUser(name, &folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    return folder;
}
