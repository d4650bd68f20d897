// Plug-in libraries for the main window's plug-in listing. PLUGIN_KIND picks the caption;
// kind 0 is a library without GetDLLModalName, which must not get a menu item.
#include <QtGlobal>

#if PLUGIN_KIND == 0
extern "C" Q_DECL_EXPORT const char16_t *GetFormClassName() { return u"TTestPluginFrm"; }
#else
#if PLUGIN_KIND == 1
#define PLUGIN_CAPTION u"盘点助手"
#elif PLUGIN_KIND == 2
#define PLUGIN_CAPTION u"价签工具"
#else
#define PLUGIN_CAPTION u"迟到的插件"
#endif
extern "C" Q_DECL_EXPORT const char16_t *GetDLLModalName() { return PLUGIN_CAPTION; }
extern "C" Q_DECL_EXPORT const char16_t *GetFormClassName() { return u"TTestPluginFrm"; }
#endif
