#include "shell/program.h"

#include "shell/mdiutama.h"

void registerWindows()
{
    // Each module adds the windows the main menu opens.
}
