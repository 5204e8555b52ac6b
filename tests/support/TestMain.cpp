// The main of every test program: a headless application object, a private MELODRIFT_HOME and no
// sound output, so no test touches the user's files, settings or speakers.
#include "net/NetworkLifetime.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("MELODRIFT_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sound goes nowhere: the tests never reach the machine's sound server, and GStreamer's
    // automatic output falls back to a sink that discards the samples at the real rate.
    qputenv("PULSE_SERVER", "unix:/nonexistent/melodrift-tests");
    qputenv("GST_PLUGIN_FEATURE_RANK",
            "pulsesink:NONE,alsasink:NONE,pipewiresink:NONE,jackaudiosink:NONE,osssink:NONE,oss4sink:NONE");
    QApplication app(argc, argv);
    // The network threads of the tests end before the application object, as the application's do.
    const net::NetworkLifetime network;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
