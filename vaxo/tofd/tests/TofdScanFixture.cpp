#include "TofdScanFixture.h"

namespace tofdtest {

CUTContext makeContext(int M, int N) {
    CUTContext context;
    context.SetupDefaults(UT_TOFD);
    UTFn7* channel = context.GetChannel(context.GetChannelID(0));
    CUTTofd* record = channel->CreateTofdInfo();
    if (M > 0 && N > 0 && record->AllocSamples(M, N)) {
        for (int c = 0; c < M; ++c)
            for (int r = 0; r < N; ++r)
                record->m_pData[c * N + r] = patternSample(c, r);
    }
    return context;
}

bool writeScanFile(const CUTContext& context, const QString& path) {
    return context.Save(path) != FALSE;
}

} // namespace tofdtest
