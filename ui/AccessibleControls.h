#pragma once

// Screen readers see the owner-drawn controls that Qt knows nothing of by their part in the
// window: a splitter bar as a splitter, the sizing grip as a grip, each under its accessible
// name. Safe to call more than once; the control classes call it as they are made.
void InstallAccessibleControls();
