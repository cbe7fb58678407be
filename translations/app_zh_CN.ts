<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppcastUpdateWindow</name>
    <message>
        <source>Kestrelhub-Software Update</source>
        <translation>Kestrelhub-软件更新</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;A new version of %1(%2) is available ! you have %3. Would you like to download it now?&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;%1 有新版本（%2）可用！您当前的版本是 %3。现在下载吗？&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Release Notes:</source>
        <translation>更新说明：</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>跳过此版本</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>稍后提醒我</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>AppcastUpdater</name>
    <message>
        <source>Feed download failed: %1.</source>
        <translation>更新信息下载失败：%1。</translation>
    </message>
    <message>
        <source>the address is not secure</source>
        <translation>地址不安全</translation>
    </message>
    <message>
        <source>the feed is too large</source>
        <translation>更新信息过大</translation>
    </message>
    <message>
        <source>too many redirects</source>
        <translation>重定向次数过多</translation>
    </message>
    <message>
        <source>Feed parsing failed: %1 %2.</source>
        <translation>更新信息解析失败：%1 %2。</translation>
    </message>
    <message>
        <source>No updates were found.</source>
        <translation>没有发现更新。</translation>
    </message>
    <message>
        <source>Feed error: invalid &quot;release notes&quot; link</source>
        <translation>更新信息错误：“更新说明”链接无效</translation>
    </message>
    <message>
        <source>Feed error: invalid &quot;enclosure&quot; with the download link</source>
        <translation>更新信息错误：下载链接所在的“enclosure”无效</translation>
    </message>
    <message>
        <source>Unable to open this link in a browser. Please do it manually.</source>
        <translation>无法在浏览器中打开此链接，请手动打开。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Now version is %1</source>
        <translation>当前版本为 %1</translation>
    </message>
</context>
<context>
    <name>AutoFillManager</name>
    <message>
        <source>Passwords</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>服务器</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>Show Passwords</source>
        <translation>显示密码</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all passwords on your computer?</source>
        <translation>确定要删除这台电脑上保存的所有密码吗？</translation>
    </message>
    <message>
        <source>Edit password</source>
        <translation>编辑密码</translation>
    </message>
    <message>
        <source>Change password:</source>
        <translation>修改密码：</translation>
    </message>
    <message>
        <source>Are you sure that you want to show all passwords?</source>
        <translation>确定要显示所有密码吗？</translation>
    </message>
    <message>
        <source>Hide Passwords</source>
        <translation>隐藏密码</translation>
    </message>
    <message>
        <source>Copy Username</source>
        <translation>复制用户名</translation>
    </message>
    <message>
        <source>Copy Password</source>
        <translation>复制密码</translation>
    </message>
    <message>
        <source>Edit Password</source>
        <translation>编辑密码</translation>
    </message>
</context>
<context>
    <name>CrashReporterDialog</name>
    <message>
        <source>Kestrelhub Crash Reporter</source>
        <translation>Kestrelhub 崩溃报告程序</translation>
    </message>
    <message>
        <source>Kestrelhub closed unexpectedly.</source>
        <translation>Kestrelhub 意外关闭。</translation>
    </message>
    <message>
        <source>A crash report was saved on this computer:
%1

It stays there and is not sent anywhere. It may contain parts of the pages you had open, such as messages or passwords, so share it only with people you trust.</source>
        <translation>崩溃报告已保存在本机：
%1

它只保留在本机，不会发送到任何地方。报告可能包含您打开的页面中的部分内容（例如消息或密码），请只与您信任的人分享。</translation>
    </message>
    <message>
        <source>No crash report could be saved.</source>
        <translation>未能保存崩溃报告。</translation>
    </message>
    <message>
        <source>&amp;Restart Kestrelhub</source>
        <translation>重新启动 Kestrelhub(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Show Report in Folder</source>
        <translation>在文件夹中显示报告(&amp;S)</translation>
    </message>
    <message>
        <source>Kestrelhub could not be started again.</source>
        <translation>无法重新启动 Kestrelhub。</translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
</context>
<context>
    <name>DoNotDisturb</name>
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
</context>
<context>
    <name>DoNotDisturbMenu</name>
    <message>
        <source>Do Not Disturb</source>
        <translation>勿扰模式</translation>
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
    <name>Downloader</name>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Update for next time</source>
        <translation>下次再更新</translation>
    </message>
    <message>
        <source>Kestrelhub Downloaded Completed Whether to install the update?</source>
        <translation>Kestrelhub 更新已下载完成，是否安装更新？</translation>
    </message>
    <message>
        <source>Click &quot;OK&quot; to begin installing the update</source>
        <translation>点击“确定”开始安装更新</translation>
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
    <name>FindBar</name>
    <message>
        <source>Find in page</source>
        <translation>在页面中查找</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>上一个匹配项</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>下一个匹配项</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>无匹配项</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>第 %1 个，共 %2 个</translation>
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
    <name>OfflinePage</name>
    <message>
        <source>Cannot connect to Kestrelhub</source>
        <translation>无法连接到 Kestrelhub</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>网络测试</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>正在连接…</translation>
    </message>
    <message numerus="yes">
        <source>Trying again in %n s</source>
        <translation>
            <numerusform>%n 秒后重试</numerusform>
        </translation>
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
    <name>Preferences</name>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>NetWork</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>隐私</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>私有部署</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>&lt;b&gt;Launching&lt;/b&gt;</source>
        <translation>&lt;b&gt;启动&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Quit Kestrelhub when close the main window</source>
        <translation>关闭主窗口时退出 Kestrelhub</translation>
    </message>
    <message>
        <source>Enable browser and multi-tab feature(Require restart)</source>
        <translation>启用浏览器和多标签页功能（需要重启）</translation>
    </message>
    <message>
        <source>Enable multi-tab feature(Restart required)</source>
        <translation>启用多标签页功能（需要重启）</translation>
    </message>
    <message>
        <source>Enable Compatible Model(Require restart)</source>
        <translation>启用兼容模式（需要重启）</translation>
    </message>
    <message>
        <source>Enable Message Notifications</source>
        <translation>启用消息通知</translation>
    </message>
    <message>
        <source>Autorun when system start</source>
        <translation>系统启动时自动运行</translation>
    </message>
    <message>
        <source>Enable Message Notifications Sound</source>
        <translation>启用消息通知声音</translation>
    </message>
    <message>
        <source>Proxy Configuration</source>
        <translation>代理配置</translation>
    </message>
    <message>
        <source>Do not use proxy</source>
        <translation>不使用代理</translation>
    </message>
    <message>
        <source>System proxy configuration</source>
        <translation>使用系统代理配置</translation>
    </message>
    <message>
        <source>Manual configuration</source>
        <translation>手动配置</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类型：</translation>
    </message>
    <message>
        <source>HTTP</source>
        <translation>HTTP</translation>
    </message>
    <message>
        <source>SOCKS5</source>
        <translation>SOCKS5</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>服务器：</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口：</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>&lt;b&gt;Download Location&lt;/b&gt;</source>
        <translation>&lt;b&gt;下载位置&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Use defined location: </source>
        <translation>使用指定位置： </translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt;b&gt;Clear browsing data&lt;/b&gt;</source>
        <translation>&lt;b&gt;清除浏览数据&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Browsing history</source>
        <translation>浏览历史记录</translation>
    </message>
    <message>
        <source>Cookies and site data</source>
        <translation>Cookie 及网站数据</translation>
    </message>
    <message>
        <source>Cached images and files</source>
        <translation>缓存的图片和文件</translation>
    </message>
    <message>
        <source>Clear Browsing Data</source>
        <translation>清除浏览数据</translation>
    </message>
    <message>
        <source>&lt;b&gt;Global Shortcut&lt;/b&gt;</source>
        <translation>&lt;b&gt;全局快捷键&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Open   Software</source>
        <translation>打开软件</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Quick  Search  </source>
        <translation>快速搜索</translation>
    </message>
    <message>
        <source>&lt;b&gt;Update Policy&lt;/b&gt;</source>
        <translation>&lt;b&gt;更新策略&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Auto download and Auto update</source>
        <translation>自动下载并自动更新</translation>
    </message>
    <message>
        <source>Don&apos;t check update</source>
        <translation>不检查更新</translation>
    </message>
    <message>
        <source>Only notice to update</source>
        <translation>仅提示更新</translation>
    </message>
    <message>
        <source>&lt;b&gt;Font Setting&lt;/b&gt;</source>
        <translation>&lt;b&gt;字体设置&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Font Families&lt;/b&gt;</source>
        <translation>&lt;b&gt;字体族&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准字体</translation>
    </message>
    <message>
        <source>Fantasy</source>
        <translation>装饰字体</translation>
    </message>
    <message>
        <source>Sans Serif</source>
        <translation>无衬线字体</translation>
    </message>
    <message>
        <source>Serif</source>
        <translation>衬线字体</translation>
    </message>
    <message>
        <source>&lt;b&gt;Font Sizes&lt;/b&gt;</source>
        <translation>&lt;b&gt;字号&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Default Font Size</source>
        <translation>默认字号</translation>
    </message>
    <message>
        <source>Minimum Font Size</source>
        <translation>最小字号</translation>
    </message>
    <message>
        <source>&lt;b&gt;Setting&lt;/b&gt;</source>
        <translation>&lt;b&gt;设置&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Main Page</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Enable private deployment support </source>
        <translation>启用私有部署支持 </translation>
    </message>
    <message>
        <source>Note： You need restart kestrelhub after setting the main page and enable private deployment support. </source>
        <translation>注意：设置主页并启用私有部署支持后，需要重启 Kestrelhub 才能生效。 </translation>
    </message>
    <message>
        <source>&lt;b&gt;Languages&lt;/b&gt;</source>
        <translation>&lt;b&gt;语言&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Auto check</source>
        <translation>自动检测</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>&lt;b&gt;AutoFill options&lt;/b&gt;</source>
        <translation>&lt;b&gt;自动填充选项&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Allow saving passwords from sites</source>
        <translation>允许保存网站密码</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>No secret store available</source>
        <translation>没有可用的密钥存储</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The proxy password was not saved: no secret store (keyring) is available on this desktop. The proxy is used without a password.</source>
        <translation>代理密码未保存：此桌面上没有可用的密钥存储（密钥环）。代理将在不使用密码的情况下使用。</translation>
    </message>
    <message>
        <source>Test Failed: </source>
        <translation>测试失败：</translation>
    </message>
    <message>
        <source>Test Succeeded</source>
        <translation>测试成功</translation>
    </message>
    <message>
        <source>Choose download location...</source>
        <translation>选择下载位置...</translation>
    </message>
    <message>
        <source>Do not disturb:</source>
        <translation>勿扰模式：</translation>
    </message>
    <message>
        <source>Check spelling in text fields</source>
        <translation>检查文本框中的拼写</translation>
    </message>
    <message>
        <source>Show messages as:</source>
        <translation>消息显示方式：</translation>
    </message>
    <message>
        <source>built-in pop-ups</source>
        <translation>内置弹窗</translation>
    </message>
    <message>
        <source>desktop notifications</source>
        <translation>桌面通知</translation>
    </message>
    <message>
        <source>This desktop offers programs no global hot keys: bind the command-line actions (kestrelhub --toggle-window, --quick-action, --screen-capture) in its keyboard settings instead.</source>
        <translation>此桌面不向程序提供全局热键：请在其键盘设置中绑定命令行操作（kestrelhub --toggle-window、--quick-action、--screen-capture）。</translation>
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
    <name>SpellCheck</name>
    <message>
        <source>No suggestions</source>
        <translation>无拼写建议</translation>
    </message>
    <message>
        <source>Add to Dictionary</source>
        <translation>添加到词典</translation>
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
    <message>
        <source>Find in Page</source>
        <translation>在页面中查找</translation>
    </message>
    <message>
        <source>Check Spelling</source>
        <translation>检查拼写</translation>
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
    <name>TasklistManager</name>
    <message>
        <source>/addtask</source>
        <translation>/addtask 新建任务</translation>
    </message>
    <message>
        <source>/addmeeting</source>
        <translation>/addmeeting 新建日程</translation>
    </message>
    <message>
        <source>/uploadfile</source>
        <translation>/uploadfile 上传文件</translation>
    </message>
    <message>
        <source>/addpost</source>
        <translation>/addpost 发布分享</translation>
    </message>
    <message>
        <source>/project</source>
        <translation>/project 所有项目</translation>
    </message>
    <message>
        <source>/me</source>
        <translation>/me 我的</translation>
    </message>
    <message>
        <source>/calendar</source>
        <translation>/calendar 日历</translation>
    </message>
    <message>
        <source>/inbox</source>
        <translation>/inbox 收件箱</translation>
    </message>
    <message>
        <source>/conversation</source>
        <translation>/conversation 私信</translation>
    </message>
</context>
<context>
    <name>TasklistSideBar</name>
    <message>
        <source>Search project or typing / </source>
        <translation>搜索项目或输入 / </translation>
    </message>
</context>
<context>
    <name>WebApplication</name>
    <message>
        <source>Private deployment doesn&apos;t support to check update.</source>
        <translation>私有部署不支持检查更新。</translation>
    </message>
    <message>
        <source>Show or hide the Kestrelhub window</source>
        <translation>显示或隐藏 Kestrelhub 窗口</translation>
    </message>
    <message>
        <source>Open the quick-action window</source>
        <translation>打开快速操作窗口</translation>
    </message>
    <message>
        <source>Start a screen capture</source>
        <translation>开始屏幕截图</translation>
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
<context>
    <name>screenshot</name>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>直线</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小：</translation>
    </message>
</context>
<context>
    <name>shootwidget</name>
    <message>
        <source>KHScreenshot</source>
        <translation>KH截图</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Screen Capture</source>
        <translation>屏幕截图</translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>保存错误</translation>
    </message>
    <message>
        <source>The image could not be saved to &quot;%1&quot;.</source>
        <translation>无法将图片保存到“%1”。</translation>
    </message>
</context>
</TS>
