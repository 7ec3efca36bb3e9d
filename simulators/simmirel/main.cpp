// The card simulator: a tray program serving the card's requests through its shared memory.
#include "CInstanceMutex.h"
#include "CMainFrame.h"
#include "CSimMirelDoc.h"
#include "CSimMirelView.h"
#include "MirelRequest.h"
#include "SimLog.h"
#include "SimModelCommands.h"
#include "SimShell.h"
#include "platform/MessageBox.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("SimMirel"));
    app.setApplicationVersion(QStringLiteral(SIMMIREL_VERSION));
    // The frame spends its time hidden behind the tray icon, and Qt would otherwise end the
    // program when the last visible window is closed.
    app.setQuitOnLastWindowClosed(false);

    const SimCommandLine cl = parseSimCommandLine(app.arguments());
    // The guard is a local of main, so the name stays taken until the program ends.
    CInstanceMutex guard;
    if (!guard.Create(QStringLiteral("SimMirel"))) {
        if (!cl.quiet)
            messageBox(QStringLiteral("Va-xo Hardware Simulator is already running!"));
        return 1;
    }

    // 6001 applies when neither the command line nor the profile gives a usable port.
    const SimServerAddress where = simServerAddress(QStringLiteral("SimMirel"), 6001, cl);
    CSimMirelDoc doc;
    // An empty path means no place to exchange requests, so the program stops before it creates a
    // window or a socket.
    if (doc.SharedMemoryPath().empty()) {
        if (!cl.quiet)
            messageBox(QStringLiteral("The card's shared memory needs a private runtime folder (XDG_RUNTIME_DIR)."));
        return 1;
    }
    CMainFrame frame({QStringLiteral("Va-xo Hardware Simulator"), QStringLiteral("&Help > &About..."),
                      QStringLiteral("Va-xo PCI Card Simulator")},
                     cl.debug, simModelCommands(doc.model()));
    auto* view = new CSimMirelView(&doc);
    // The frame takes ownership of the view here, which is why nothing deletes it.
    frame.setCentralWidget(view);
    view->OnInitialUpdate(&frame, where.address, where.port);

    // The frame passes both request kinds to its one view.
    MirelRequestServer requests([view](uint32_t kind) { return int32_t(view->OnRequest(kind)); });
    if (!requests.listen()) {
        AppendLog("Request socket could not be opened\r\n");
        if (!cl.quiet)
            messageBox(QStringLiteral("The card simulator could not open its request socket."));
        return 1;
    }
    // From here requests arrive through the event loop.
    frame.hide();
    return app.exec();
}
