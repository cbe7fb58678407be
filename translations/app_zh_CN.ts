<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FileHelper</name>
    <message>
        <source>Server refused the connection</source>
        <translation>服务器拒绝了连接</translation>
    </message>
    <message>
        <source>Server closed the connection</source>
        <translation>服务器关闭了连接</translation>
    </message>
    <message>
        <source>Server not found</source>
        <translation>找不到服务器</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>连接超时</translation>
    </message>
    <message>
        <source>Untrusted connection</source>
        <translation>不受信任的连接</translation>
    </message>
    <message>
        <source>Temporary network failure</source>
        <translation>网络暂时故障</translation>
    </message>
    <message>
        <source>Unknown network error</source>
        <translation>未知网络错误</translation>
    </message>
    <message>
        <source>Proxy connection refused</source>
        <translation>代理服务器拒绝了连接</translation>
    </message>
    <message>
        <source>Proxy server not found</source>
        <translation>找不到代理服务器</translation>
    </message>
    <message>
        <source>Proxy connection timed out</source>
        <translation>代理连接超时</translation>
    </message>
    <message>
        <source>Proxy authentication required</source>
        <translation>代理服务器需要身份验证</translation>
    </message>
    <message>
        <source>Content Access Denied</source>
        <translation>拒绝访问内容</translation>
    </message>
    <message>
        <source>Content not found</source>
        <translation>找不到内容</translation>
    </message>
</context>
<context>
    <name>ProxyDialog</name>
    <message>
        <source>Proxy Authentication</source>
        <translation>代理身份验证</translation>
    </message>
    <message>
        <source>ICON</source>
        <translation>图标</translation>
    </message>
    <message>
        <source>Connect to proxy</source>
        <translation>连接到代理服务器</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
</context>
<context>
    <name>WebPage</name>
    <message>
        <source>%1 wants to use your camera or microphone. Allow it?</source>
        <translation>%1 想要使用您的摄像头或麦克风。是否允许？</translation>
    </message>
    <message>
        <source>Permission Request</source>
        <translation>权限请求</translation>
    </message>
    <message>
        <source>Save image as...</source>
        <translation>图片另存为...</translation>
    </message>
    <message>
        <source>Connect to proxy &quot;%1&quot; using:</source>
        <translation>使用以下凭据连接到代理服务器“%1”：</translation>
    </message>
    <message>
        <source>The certificate of %1 is not trusted: %2
Do you want to continue anyway?</source>
        <translation>%1 的证书不受信任：%2
是否仍要继续？</translation>
    </message>
    <message>
        <source>Certificate Error</source>
        <translation>证书错误</translation>
    </message>
</context>
<context>
    <name>WebView</name>
    <message>
        <source>Render process normal exit</source>
        <translation>渲染进程正常退出</translation>
    </message>
    <message>
        <source>Render process abnormal exit</source>
        <translation>渲染进程异常退出</translation>
    </message>
    <message>
        <source>Render process crashed</source>
        <translation>渲染进程崩溃</translation>
    </message>
    <message>
        <source>Render process killed</source>
        <translation>渲染进程被终止</translation>
    </message>
    <message>
        <source>Render process exited with code: %1
Do you want to reload the page ?</source>
        <translation>渲染进程已退出，退出码：%1
是否重新加载页面？</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>前进</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Copy link address</source>
        <translation>复制链接地址</translation>
    </message>
    <message>
        <source>Open url by other</source>
        <translation>用其他程序打开链接</translation>
    </message>
    <message>
        <source>Open link in New Tab</source>
        <translation>在新标签页中打开链接</translation>
    </message>
    <message>
        <source>Copy image address</source>
        <translation>复制图片地址</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>复制图片</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>图片另存为</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>SelectAll</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Hide menubar</source>
        <translation>隐藏菜单栏</translation>
    </message>
    <message>
        <source>Show menubar</source>
        <translation>显示菜单栏</translation>
    </message>
    <message>
        <source>Copy current link</source>
        <translation>复制当前链接</translation>
    </message>
    <message>
        <source>Download Manager</source>
        <translation>下载管理器</translation>
    </message>
    <message>
        <source>Setting Options</source>
        <translation>设置选项</translation>
    </message>
</context>
</TS>
