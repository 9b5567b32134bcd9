/* A plugin with initial-exec thread-local data, as some of a host's libraries have:
 * loaded at run time, it takes its room in the static TLS block, which the C library
 * keeps only a little of for such loads. */
#ifndef KOVRA_PLUGIN_TLS_BYTES
#error "KOVRA_PLUGIN_TLS_BYTES gives the plugin's thread-local bytes"
#endif

static __thread char aPluginData[KOVRA_PLUGIN_TLS_BYTES] __attribute__((tls_model("initial-exec")));

__attribute__((visibility("default"))) char* kovra_plugin_data(void)
{
    return aPluginData;
}
