// The wizard sequence (the built-in f31, made for a While call): steps through a list of pages,
// forwards or backwards, skipping those whose condition holds; the loop body shows the page the
// current-page variable names in the wizard frame. It also loads the wizard's picture.
#pragma once

namespace vask::engine {

// Frees the wizard's picture (the end of a sequence, shutdown).
void FreeWizardPicture();

}  // namespace vask::engine
