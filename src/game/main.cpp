// Start-up of the game.  For now it only checks that the layers link; the
// window and the real start-up sequence follow.
#include "platform/CodePage.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", platform::WideToUtf8(u"Vorlane").c_str());
    return 0;
}
