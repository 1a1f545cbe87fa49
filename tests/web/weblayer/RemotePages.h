#pragma once

// Pages served to the embedded view; each reacts by itself, since the test cannot reach into
// the host process to run scripts.

inline const char kLinkPage[] = R"(<!DOCTYPE html><html><head><title>Gruppen</title></head><body>
<a id="scheme" href="gruppe://kunden.msms">Kunden</a>
<a id="telefon" href="telefon://Anna%20Beispiel@0043/6641234567">Anna</a>
<a id="close" href="close://">Schliessen</a>
<a id="blank" href="gruppe://neu.msms" target="_blank">Neu</a>
<a id="plain" href="/other">Weiter</a>
<script>var p=new URLSearchParams(location.search).get('click');
if(p) window.addEventListener('load',function(){document.getElementById(p).click();});</script>
</body></html>)";

inline const char kInputPage[] =
    R"(<!DOCTYPE html><html><head><title>Eingabe</title></head><body style="margin:0">
<input id="f" style="position:absolute;left:10px;top:10px;width:200px;height:30px"
 oninput='if(/4711$/.test(this.value)) location.href="telefon://x/"+this.value.slice(-4)'>
</body></html>)";

inline const char kPlainPage[] = "<html><head><title>Seite</title></head><body>Seite</body></html>";
