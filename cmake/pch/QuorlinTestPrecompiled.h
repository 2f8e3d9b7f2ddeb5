// The test executables' precompiled headers: the packages' set and the test frameworks.
#pragma once

#include "QuorlinPrecompiled.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
