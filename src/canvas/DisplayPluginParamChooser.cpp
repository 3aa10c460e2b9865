// The parameter layer's parameter chooser: opened from the layer's menu, refreshed when a curve
// flag changes. The chooser itself belongs to the mixer's windows; until they provide it, the
// menu item opens nothing.
#include "canvas/DisplayPluginParam.h"

#if __has_include("plugin_ui/ParamPluginChooser.h")
 #include "plugin_ui/ParamPluginChooser.h"
 #define SCRIBTONE_HAS_PARAMETER_CHOOSER 1
#else
 #define SCRIBTONE_HAS_PARAMETER_CHOOSER 0
#endif

#if SCRIBTONE_HAS_PARAMETER_CHOOSER

ParamPluginChooser* DisplayPluginParam::getParamPluginChooser() const noexcept
{
    return dynamic_cast<ParamPluginChooser*> (parameterChooser.getComponent());
}

void DisplayPluginParam::openParameterChooser()
{
    delete parameterChooser.getComponent();
    parameterChooser = new ParamPluginChooser (hub.getTracksTree());
}

void DisplayPluginParam::refreshParameterChooser()
{
    if (auto* chooser = getParamPluginChooser())
        chooser->refreshTable();
}

#else

ParamPluginChooser* DisplayPluginParam::getParamPluginChooser() const noexcept
{
    return nullptr;
}

void DisplayPluginParam::openParameterChooser()
{
}

void DisplayPluginParam::refreshParameterChooser()
{
}

#endif
