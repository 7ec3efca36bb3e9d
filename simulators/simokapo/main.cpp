// The pod simulator: a tray program serving the pod command protocol on TCP.
#include "CInstanceMutex.h"
#include "CMainFrame.h"
#include "CSimOkapoDoc.h"
#include "CSimOkapoView.h"
#include "SimModelCommands.h"
#include "SimShell.h"
#include "platform/MessageBox.h"

#include <QApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Data replies of up to 16 MiB are made, framed and freed again at the client's polling rate:
    // keep the freed memory in the heap instead of returning it to the system after each reply and
    // faulting it in again for the next.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("SimOkapo"));
    app.setApplicationVersion(QStringLiteral(SIMOKAPO_VERSION));
    app.setQuitOnLastWindowClosed(false);

    const SimCommandLine cl = parseSimCommandLine(app.arguments());
    CInstanceMutex guard;
    if (!guard.Create(QStringLiteral("SimOkapo"))) {
        if (!cl.quiet)
            messageBox(QStringLiteral("SimOkapo is already running!"));
        return 1;
    }

    const SimServerAddress where = simServerAddress(QStringLiteral("SimOkapo"), 6000, cl);
    CSimOkapoDoc doc;
    CMainFrame frame({QStringLiteral("Okapo Simulator"), QStringLiteral("&Help > &About SimOkapo..."),
                      QStringLiteral("Okapo Simulator")},
                     cl.debug, simModelCommands(doc.model()));
    auto* view = new CSimOkapoView(&doc);
    frame.setCentralWidget(view);
    view->OnInitialUpdate(&frame, where.address, where.port);
    frame.hide();
    return app.exec();
}
