#include "navigate/NGSearchPage.h"

// The close button goes back to the client as "navigatesearch.Close"; the
// text reads "the network connection failed, please check and try again".
const char16_t kPageErrorHtml[] =
    u"<!DOCTYPE html><html><head><title>Orvix Error</title>"
    u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
    u"<style>html,body{height:100%;margin:0;padding:0;overflow:hidden;background:#F2F3F5}"
    u"#closeButton{position:fixed;right:14px;top:10px;width:20px;height:20px;display:block;"
    u"background:#C8CBD0;border-radius:3px}"
    u"#closeButton:hover{background:#B0B4BA}#closeButton:active{background:#989CA3}"
    u"h1{position:absolute;top:50%;width:100%;height:40px;margin-top:-20px;text-align:center;"
    u"font:16px Arial,'Microsoft YaHei',SimSun;color:#999;line-height:40px}</style>"
    u"<script>var token='';function init(){var h=location.hash.replace('#','');"
    u"var re=/[#|&]([^=]+)=([^&]+)/g;var m;h='&'+h;while((m=re.exec(h))){if(m[1]=='clienttoken')token=m[2];}}"
    u"</script></head><body onload=\"init()\">"
    u"<a id=\"closeButton\" href=\"javascript:void(0)\" onclick=\"var key = "
    u"window.external.orvix.system.getKey({'clientToken':token}).key; "
    u"window.external.orvix.apiCall(key, {'cmd':'navigatesearch.Close','seq':'xxx','param':{}});\"></a>"
    u"<h1>&#32593;&#32476;&#36830;&#25509;&#22833;&#36133;&#65292;&#35831;&#26816;&#26597;&#21518;&#37325;&#35797;</h1>"
    u"</body></html>";
