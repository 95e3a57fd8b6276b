/*
 * Checks that three type names are known to QMetaType without the test registering them.
 */
#include "hxformats/common/HXSTypes.h"

#include <gtest/gtest.h>

#include <QMetaType>

TEST(SharedTypes, TypedefNames_AreRegisteredWhenLibraryLoads)
{
    for (const char* name : {"ESTATUS", "EIMAGETYPE", "EDISPLAYUNIT"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}
