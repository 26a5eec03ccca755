// The interface identifiers of the plug frame and the Linux run loop, which the host's plug frame
// answers for and which the SDK's few sources this build compiles do not define.
#include <pluginterfaces/gui/iplugview.h>

namespace Steinberg
{
DEF_CLASS_IID (IPlugFrame)

namespace Linux
{
DEF_CLASS_IID (IRunLoop)
}
}
