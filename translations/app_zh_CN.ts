<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DoNotDisturbMenu</name>
    <message>
        <source>Do Not Disturb</source>
        <translation>勿扰模式</translation>
    </message>
    <message>
        <source>For 1 Hour</source>
        <translation>1 小时</translation>
    </message>
    <message>
        <source>Until Tomorrow</source>
        <translation>直到明天</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>On until %1</source>
        <translation>开启，直到 %1</translation>
    </message>
    <message>
        <source>On while full screen</source>
        <translation>全屏时开启</translation>
    </message>
    <message>
        <source>Notifications are on</source>
        <translation>通知已开启</translation>
    </message>
</context>
<context>
    <name>DownloadDialog</name>
    <message>
        <source>Downloads</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>0 Items</source>
        <translation>0 项</translation>
    </message>
    <message>
        <source>Clean up</source>
        <translation>清理</translation>
    </message>
</context>
<context>
    <name>DownloadItem</name>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
</context>
<context>
    <name>DownloadManager</name>
    <message>
        <source>Downloads</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>1 Download</source>
        <translation>1 个下载</translation>
    </message>
    <message>
        <source>%1 Downloads</source>
        <translation>%1 个下载</translation>
    </message>
</context>
<context>
    <name>DownloadModel</name>
    <message>
        <source>Double click to open this file</source>
        <translation>双击打开此文件</translation>
    </message>
</context>
<context>
    <name>DownloadWidget</name>
    <message>
        <source>Unknown size</source>
        <translation>大小未知</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>- %4 %5 remaining</source>
        <translation>- 剩余 %4 %5</translation>
    </message>
    <message>
        <source>%3/s - %1 of %2 %4</source>
        <translation>%3/秒 - %1 / %2 %4</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>%1 of %2 - Stopped</source>
        <translation>%1 / %2 - 已停止</translation>
    </message>
    <message>
        <source>%1 of %2 - interrupted</source>
        <translation>%1 / %2 - 已中断</translation>
    </message>
</context>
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
    <name>HistoryMenu</name>
    <message>
        <source>Home</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>前进</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>New Tab</source>
        <translation>新建标签页</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>关闭标签页</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Download Manager</source>
        <translation>下载管理器</translation>
    </message>
    <message>
        <source>Check Version</source>
        <translation>检查更新</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Navigation</source>
        <translation>导航</translation>
    </message>
    <message>
        <source>Main Menu</source>
        <translation>主菜单</translation>
    </message>
    <message>
        <source>Reload the current page</source>
        <translation>重新加载当前页面</translation>
    </message>
    <message>
        <source>Stop loading the current page</source>
        <translation>停止加载当前页面</translation>
    </message>
</context>
<context>
    <name>Popup</name>
    <message>
        <source>The message from </source>
        <translation>消息来自 </translation>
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
    <name>SuperMainMenu</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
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
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>粘贴并匹配样式</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置缩放</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>切换全屏</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>Feature</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Download Manager</source>
        <translation>下载管理器</translation>
    </message>
    <message>
        <source>Enable Save Password</source>
        <translation>启用保存密码</translation>
    </message>
    <message>
        <source>Enable Quick Action</source>
        <translation>启用快捷操作</translation>
    </message>
    <message>
        <source>Enable Screen Shot</source>
        <translation>启用截图</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Hide menubar</source>
        <translation>隐藏菜单栏</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>网络测试</translation>
    </message>
    <message>
        <source>Check Version</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Change Log</source>
        <translation>更新日志</translation>
    </message>
    <message>
        <source>inspect element</source>
        <translation>检查元素</translation>
    </message>
</context>
<context>
    <name>TabWidget</name>
    <message>
        <source>(Untitled)</source>
        <translation>(无标题)</translation>
    </message>
    <message>
        <source>There are %1 tabs open
Do you want to quit anyway?</source>
        <translation>当前打开了 %1 个标签页
仍要退出吗？</translation>
    </message>
    <message>
        <source>New &amp;Tab</source>
        <translation>新建标签页(&amp;T)</translation>
    </message>
    <message>
        <source>Clone Tab</source>
        <translation>复制标签页</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>关闭标签页</translation>
    </message>
    <message>
        <source>Close &amp;Other Tabs</source>
        <translation>关闭其他标签页(&amp;O)</translation>
    </message>
</context>
<context>
    <name>WebApplication</name>
    <message>
        <source>Private deployment doesn&apos;t support to check update.</source>
        <translation>私有部署不支持检查更新。</translation>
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
