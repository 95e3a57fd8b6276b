// The named automatic-ROI parameter sets: custom sections of the active user's preferences,
// listed, saved (into the user's preferences, which reach the file when they are saved),
// overwritten, loaded and deleted from the settings widget, with the real preference manager in a
// program-data folder of each test's own.

#include "measconfig/MeasAutoRoiSettingsWidget.h"

#include "AppTestSupport.h"

#include "hxcore/widgets/HXSSliderSpinCombo.h"
#include "hxformats/records/PLSection.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceManager.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

namespace {

class MeasAutoRoiSavedSets : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CHXPreference::loadPreferences(), HXS_NO_PROBLEM); }
    void TearDown() override
    {
        CHXPreference::getPreferenceManager()->setActiveUserToNone();
        CHXPreference::getSignalHandler()->signalUserChanged();
    }

    static CPLPreferenceUser* logIn(const QString& strUser)
    {
        CPLPreferenceManager* pUsers = CHXPreference::getPreferenceManager();
        if (pUsers->getUserIndex(strUser) < 0)
            pUsers->addUser(strUser, QString());
        pUsers->setActiveUser(static_cast<unsigned int>(pUsers->getUserIndex(strUser)));
        CHXPreference::getSignalHandler()->signalUserChanged();
        return CHXPreference::getActiveUser();
    }

    static QStringList entries(QComboBox* pCombo)
    {
        QStringList lstTexts;
        for (int i = 0; i < pCombo->count(); ++i)
            lstTexts << pCombo->itemText(i);
        return lstTexts;
    }

    /// The user's set sections by key: "name|ROI Edge|Lower Limit|Min ROI Size|Use Background Offset".
    static QMap<QString, QString> sets(CPLPreferenceUser* pUser)
    {
        QMap<QString, QString> mapSets;
        for (CPLSection* pSection : pUser->getCustomSettingsSections()) {
            QString strKey, strName;
            pSection->getSectionKey(&strKey);
            if (!strKey.contains(QLatin1String("Measurement Auto ROI Settings")))
                continue;
            pSection->getSectionName(&strName, true);
            QStringList lstParts {strName};
            for (const char* pszKey : {"ROI Edge", "Lower Limit", "Min ROI Size", "Use Background Offset"}) {
                QString strValue;
                pSection->getValue(QString::fromLatin1(pszKey), &strValue);
                lstParts << strValue;
            }
            mapSets.insert(strKey, lstParts.join(QLatin1Char('|')));
        }
        return mapSets;
    }

    static void saveAs(MeasAutoROISettingsWidget& widget, const QString& strName)
    {
        widget.m_pSavedMeasROISettingsCB->setEditText(strName);
        widget.m_pSaveMeasROISettings->setEnabled(true);
        widget.onClickSave();
    }

    static void choose(MeasAutoROISettingsWidget& widget, const QString& strName)
    {
        widget.m_pSavedMeasROISettingsCB->setEditText(strName);
    }

    /// Chooses the saved set \a strName and presses Load; the settings the widget shows then.
    static tagAutoROIInfo load(MeasAutoROISettingsWidget& widget, const QString& strName)
    {
        choose(widget, strName);
        widget.onClickLoad();
        tagAutoROIInfo loaded;
        widget.getMeasROISettings(&loaded);
        return loaded;
    }

    // The users' preference files in a program-data folder of the test's own, loaded in SetUp.
    apptest::ScopedSupportRoot m_oRoot;
};

} // namespace

TEST_F(MeasAutoRoiSavedSets, NoActiveUser_OnlyTheNoticeAndNoButtons)
{
    CHXPreference::getPreferenceManager()->setActiveUserToNone();
    MeasAutoROISettingsWidget widget;
    CHXPreference::getSignalHandler()->signalUserChanged();
    EXPECT_EQ(entries(widget.m_pSavedMeasROISettingsCB), QStringList({"<< No active user >>"}));
    EXPECT_FALSE(widget.isSettingsFileLoaded());
    widget.m_pSpinMinRoiSize->setValue(33.0);
    apptest::waitFor([]() { return false; }, 30);
    EXPECT_FALSE(widget.m_pSaveMeasROISettings->isEnabled()) << "no user: a change does not offer Save";
    EXPECT_FALSE(widget.m_pLoadMeasROISettings->isEnabled());
    EXPECT_FALSE(widget.m_pDeleteMeasROISettings->isEnabled());
}

TEST_F(MeasAutoRoiSavedSets, SaveOverwriteLoadDelete_ThroughTheUsersPreferences)
{
    CPLPreferenceUser* pUser = logIn(QStringLiteral("ASE"));
    ASSERT_NE(pUser, nullptr);
    ASSERT_TRUE(pUser->getUserFilePath().startsWith(m_oRoot.path())) << pUser->getUserFilePath().toStdString();
    MeasAutoROISettingsWidget widget;
    CHXPreference::getSignalHandler()->signalUserChanged();
    const QString strProposal = QStringLiteral("ASE_AUTO_MEAS_ROI_SET_1");
    EXPECT_EQ(entries(widget.m_pSavedMeasROISettingsCB), QStringList({strProposal + "(new)"}));
    EXPECT_EQ(widget.m_pSavedMeasROISettingsCB->currentText(), strProposal);
    EXPECT_FALSE(widget.m_pSaveMeasROISettings->isEnabled()) << "nothing changed yet";

    // A change offers Save; saving under the proposal gives the set to the user's preferences,
    // which the widget never writes itself: the file gets it when they are saved (log-out, exit).
    widget.m_pSpinLowerLimit->setValue(1.1);
    apptest::waitFor([]() { return false; }, 30);
    EXPECT_TRUE(widget.m_pSaveMeasROISettings->isEnabled());
    const auto fileText = [pUser]() {
        QFile file(pUser->getUserFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileText();
    widget.onClickSave();
    // The lower limit as the control holds it (single precision), in 9 significant digits.
    const QString strLower = QString::number(double(1.1f), 'g', 9);
    EXPECT_EQ(sets(pUser).value(QStringLiteral("Measurement Auto ROI Settings 1")),
              strProposal + QStringLiteral("|50|") + strLower + QStringLiteral("|20|0"));
    EXPECT_EQ(fileText(), before) << "the widget wrote the preference file";
    ASSERT_EQ(pUser->saveData(), HXS_NO_PROBLEM); // as the log-out does
    const QByteArray stored = fileText();
    EXPECT_TRUE(stored.contains("Measurement Auto ROI Settings 1"));
    EXPECT_TRUE(stored.contains("Lower Limit:\t" + strLower.toLatin1() + "\n"));
    EXPECT_EQ(widget.m_pSavedMeasROISettingsCB->currentText(), QStringLiteral("ASE_AUTO_MEAS_ROI_SET_2"));
    EXPECT_FALSE(widget.m_pSaveMeasROISettings->isEnabled()) << "Save waits for the next change";

    // A second set, then an overwrite typed in other letter case keeps its name and key.
    widget.thresholdControl()->setFloatValue(30.0f);
    widget.m_pUseBkgOffsetChkBox->setChecked(true);
    apptest::waitFor([]() { return false; }, 30);
    saveAs(widget, QStringLiteral("  Bright  "));
    EXPECT_EQ(sets(pUser).value(QStringLiteral("Measurement Auto ROI Settings 2")),
              QStringLiteral("Bright|30|") + strLower + QStringLiteral("|20|1"));
    widget.m_pSpinMinRoiSize->setValue(45.0);
    apptest::waitFor([]() { return false; }, 30);
    saveAs(widget, QStringLiteral("BRIGHT"));
    EXPECT_EQ(sets(pUser).value(QStringLiteral("Measurement Auto ROI Settings 2")),
              QStringLiteral("Bright|30|") + strLower + QStringLiteral("|45|1"));
    EXPECT_EQ(sets(pUser).size(), 2);
    EXPECT_TRUE(entries(widget.m_pSavedMeasROISettingsCB).contains(QStringLiteral("Bright")));

    // Loading brings the set back; Replace ROIs is not part of a set and stays.
    tagAutoROIInfo other;
    other.dThresholdPercent = 70.0;
    other.dLowerLimitMultiple = 5.0;
    other.dMinSize = 10.0;
    other.bReplaceROIs = true;
    widget.setMeasROISettings(&other);
    const tagAutoROIInfo loaded = load(widget, QStringLiteral("bright"));
    EXPECT_DOUBLE_EQ(loaded.dThresholdPercent, 30.0);
    EXPECT_NEAR(loaded.dLowerLimitMultiple, 1.1, 1e-6);
    EXPECT_DOUBLE_EQ(loaded.dMinSize, 45.0);
    EXPECT_TRUE(loaded.bUseBkgOffset);
    EXPECT_TRUE(loaded.bReplaceROIs);

    // Deleting the first set frees its number for the next new set.
    choose(widget, strProposal);
    widget.onClickDelete();
    EXPECT_FALSE(sets(pUser).contains(QStringLiteral("Measurement Auto ROI Settings 1")));
    widget.m_pSpinMinRoiSize->setValue(46.0);
    apptest::waitFor([]() { return false; }, 30);
    saveAs(widget, QStringLiteral("Dim"));
    EXPECT_TRUE(sets(pUser).value(QStringLiteral("Measurement Auto ROI Settings 1")).startsWith(QLatin1String("Dim|")));
}

TEST_F(MeasAutoRoiSavedSets, Load_ClampsAndDefaultsMissingEntries)
{
    CPLPreferenceUser* pUser = logIn(QStringLiteral("BSE"));
    ASSERT_NE(pUser, nullptr);
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> entries;
        double threshold, lower, minSize;
        bool offset;
    };
    const Case cases[] = {
        {"Large", {{"ROI Edge", "120"}, {"Lower Limit", "2"}, {"Min ROI Size", "150"}, {"Use Background Offset", "3"}},
         100.0, 2.0, 99.0, true},
        {"Empty", {}, 50.0, 1.0, 20.0, false},
        {"Junk", {{"ROI Edge", "abc"}, {"Min ROI Size", "0"}}, 0.0, 1.0, 1.0, false},
    };
    int key = 10;
    for (const Case& c : cases) {
        auto* pSection = new CPLSection;
        pSection->setSectionKey(QStringLiteral("Measurement Auto ROI Settings %1").arg(key++));
        pSection->setSectionName(QString::fromLatin1(c.name));
        for (const auto& e : c.entries)
            pSection->addKeyValue(e.first, e.second);
        ASSERT_EQ(pUser->addCustomSettingsSection(pSection), HXS_NO_PROBLEM);
    }
    MeasAutoROISettingsWidget widget;
    CHXPreference::getSignalHandler()->signalUserChanged();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagAutoROIInfo other;
        other.dThresholdPercent = 60.0;
        other.dLowerLimitMultiple = 7.0;
        other.dMinSize = 70.0;
        other.bUseBkgOffset = true;
        widget.setMeasROISettings(&other);
        const tagAutoROIInfo loaded = load(widget, QString::fromLatin1(c.name));
        EXPECT_DOUBLE_EQ(loaded.dThresholdPercent, c.threshold);
        EXPECT_DOUBLE_EQ(loaded.dLowerLimitMultiple, c.lower);
        EXPECT_DOUBLE_EQ(loaded.dMinSize, c.minSize);
        EXPECT_EQ(loaded.bUseBkgOffset, c.offset);
    }
    // A name no set carries is told and changes nothing.
    QString text;
    apptest::answerNextMessageBox(QMessageBox::Ok, &text);
    choose(widget, QStringLiteral("Nothing"));
    widget.onClickLoad();
    EXPECT_EQ(text, QStringLiteral("No information found for the selected item. See log for details"));
    // A name with the file's comment mark is refused before anything is written.
    const int nBefore = sets(pUser).size();
    apptest::answerNextMessageBox(QMessageBox::Ok, &text);
    saveAs(widget, QStringLiteral("A#B"));
    EXPECT_EQ(sets(pUser).size(), nBefore);
}

TEST_F(MeasAutoRoiSavedSets, UserChange_ReplacesTheList)
{
    CPLPreferenceUser* pFirst = logIn(QStringLiteral("CSE"));
    ASSERT_NE(pFirst, nullptr);
    MeasAutoROISettingsWidget widget;
    CHXPreference::getSignalHandler()->signalUserChanged();
    widget.m_pSpinMinRoiSize->setValue(25.0);
    // The change queues its automatic-ROI request; it runs before the save, as it would for a user.
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget.isRequestPending());
    saveAs(widget, QStringLiteral("Mine"));
    EXPECT_TRUE(entries(widget.m_pSavedMeasROISettingsCB).contains(QStringLiteral("Mine")));
    logIn(QStringLiteral("DSE"));
    EXPECT_EQ(entries(widget.m_pSavedMeasROISettingsCB), QStringList({"DSE_AUTO_MEAS_ROI_SET_1(new)"}));
}

TEST_F(MeasAutoRoiSavedSets, SaveThenReload_TheSetComesBackFromTheFileAndMistakesAreTold)
{
    CPLPreferenceUser* pUser = logIn(QStringLiteral("ASR"));
    ASSERT_NE(pUser, nullptr);
    ASSERT_TRUE(pUser->getUserFilePath().startsWith(m_oRoot.path())) << pUser->getUserFilePath().toStdString();
    {
        MeasAutoROISettingsWidget widget;
        CHXPreference::getSignalHandler()->signalUserChanged();
        tagAutoROIInfo info;
        info.dThresholdPercent = 42.0;
        info.dLowerLimitMultiple = 2.5;
        info.dMinSize = 12.0;
        info.bUseBkgOffset = true;
        widget.setMeasROISettings(&info);
        saveAs(widget, QStringLiteral("Kept"));
        ASSERT_TRUE(entries(widget.m_pSavedMeasROISettingsCB).contains(QStringLiteral("Kept"))) << entries(widget.m_pSavedMeasROISettingsCB).join("/").toStdString() << " sets " << sets(pUser).size();
    }

    // The user's preferences saved (as at log-out) and read again from the file, as at the next
    // start, and a new panel.
    ASSERT_EQ(pUser->saveData(), HXS_NO_PROBLEM);
    ASSERT_EQ(pUser->loadData(pUser->getUserFilePath()), HXS_NO_PROBLEM);
    MeasAutoROISettingsWidget widget;
    CHXPreference::getSignalHandler()->signalUserChanged();
    ASSERT_TRUE(entries(widget.m_pSavedMeasROISettingsCB).contains(QStringLiteral("Kept")));
    const tagAutoROIInfo loaded = load(widget, QStringLiteral("Kept"));
    EXPECT_DOUBLE_EQ(loaded.dThresholdPercent, 42.0);
    EXPECT_NEAR(loaded.dLowerLimitMultiple, 2.5, 1e-6);
    EXPECT_DOUBLE_EQ(loaded.dMinSize, 12.0);
    EXPECT_TRUE(loaded.bUseBkgOffset);

    // An empty name and an unknown set are told (an unknown set is also logged as a warning), and
    // nothing changes.
    struct Case {
        QString name;
        void (MeasAutoROISettingsWidget::*action)();
        const char* told;
        const char* logged;
    };
    const Case cases[] = {
        {QString(), &MeasAutoROISettingsWidget::onClickLoad, "'Load' name is empty", nullptr},
        {QString(), &MeasAutoROISettingsWidget::onClickDelete, "'Delete item' name is empty", nullptr},
        {QStringLiteral("Unknown"), &MeasAutoROISettingsWidget::onClickLoad, "No information found",
         "Unable to find the specified section [Unknown] in user preferences ..."},
        {QStringLiteral("Unknown"), &MeasAutoROISettingsWidget::onClickDelete, "No information found",
         "Unable to find the specified section [Unknown] in user preferences..."},
    };
    for (const Case& c : cases) {
        apptest::LogCapture log;
        QString text;
        apptest::answerNextMessageBox(QMessageBox::Ok, &text);
        choose(widget, c.name);
        (widget.*c.action)();
        EXPECT_TRUE(text.contains(QLatin1String(c.told))) << c.told << " / " << text.toStdString();
        const QStringList warnings = log.messages(QStringLiteral("Warning"));
        if (c.logged)
            EXPECT_EQ(warnings, QStringList{QString::fromLatin1(c.logged)}) << c.told;
        else
            EXPECT_TRUE(warnings.isEmpty()) << c.told;
    }
    EXPECT_EQ(sets(pUser).size(), 1);
}
